#pragma once
#include <filesystem>
#include <memory>

#include "platform/services/log.hpp"
#include "platform/services/preference_store.hpp"
#include "platform/services/sqlite_database.hpp"
#include "platform/services/sqlite_statement.hpp"

namespace qv {

// Preferences in an SQLite file (prefs.sqlite in the data folder). Every write is on disk when
// it returns and every read goes to the file, so two game processes sharing a data folder see
// each other's writes. A damaged file is moved aside and the store starts empty; see
// SqliteDatabase::open.
class SqlitePreferenceStore : public PreferenceStore {
  public:
    // Never null. `log` must outlive the store: failed reads and writes are reported there.
    static std::unique_ptr<SqlitePreferenceStore> open(const std::filesystem::path& file, Log& log);
    // The file's preferences copied into memory, for a data folder that can only be read (see
    // SqliteDatabase::openCopy); writes last for the session.
    static std::unique_ptr<SqlitePreferenceStore> openCopy(const std::filesystem::path& file,
                                                           Log& log);

    std::int32_t getInt(std::string_view key, std::int32_t defaultValue) override;
    void setInt(std::string_view key, std::int32_t value) override;
    std::string getString(std::string_view key, std::string_view defaultValue) override;
    void setString(std::string_view key, std::string_view value) override;
    bool hasKey(std::string_view key) override;
    std::vector<PrefEntry> snapshot() override;

    bool keepsWrites() const override { return !database_.inMemory(); }

    // True when the file could not be used (or stopped taking writes) and the preferences last
    // only for this session.
    bool inMemory() const { return database_.inMemory(); }

  private:
    SqlitePreferenceStore(SqliteDatabase database, Log& log);
    // Steps the lookup for `key`; true when it found a row, which the caller then reads.
    bool findRow(std::string_view key);
    void writeOrLog(SqliteStatement& statement, std::string_view key);
    void report(std::string_view doing, std::string_view key, std::string_view message);

    // First, so the statements below are finalized before the connection closes.
    SqliteDatabase database_;
    Log& log_;
    SqliteStatement select_;
    SqliteStatement selectAll_;
    SqliteStatement upsertInt_;
    SqliteStatement upsertText_;
};

}  // namespace qv
