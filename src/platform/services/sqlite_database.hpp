#pragma once
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "platform/services/log.hpp"
#include "platform/services/sqlite_statement.hpp"

struct sqlite3;

namespace qv {

struct SqliteColumn {
    std::string_view name;
    std::string_view type;
};

// What a store keeps in its file: one table, checked column by column on every open.
struct SqliteSchema {
    std::string_view purpose;  // "preferences": names the file in log lines
    std::string_view table;
    std::span<const SqliteColumn> columns;
    std::string_view createSql;
    int version = 1;  // PRAGMA user_version; a file from a later version is never thrown away
    // What takes a file of an earlier version to this one: step i takes version i + 1 to
    // i + 2 (an ALTER TABLE that adds a column, say). Run in the transaction that checks the
    // table, before the check.
    std::span<const std::string_view> upgrades = {};
};

// A connection that is always usable. Opening checks the file and, when it is damaged, moves
// it aside and starts an empty one; when even that fails it works in memory for the session.
// Either way exactly one error line tells what happened, and the game goes on.
class SqliteDatabase {
  public:
    // Creates the file's folder when missing.
    static SqliteDatabase open(const std::filesystem::path& file, const SqliteSchema& schema,
                               Log& log);

    // A copy in memory of what the file holds, for a data folder that can only be read: the
    // stored values are there, and changes last only for the session. Opens nothing for
    // writing. A file that cannot be read gives an empty copy and one error line; otherwise the
    // caller says in its own line that changes will not be kept.
    static SqliteDatabase openCopy(const std::filesystem::path& file, const SqliteSchema& schema,
                                   Log& log);

    SqliteDatabase() = default;
    ~SqliteDatabase();
    SqliteDatabase(SqliteDatabase&& other) noexcept;
    SqliteDatabase& operator=(SqliteDatabase&& other) noexcept;
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    // True when the file could not be used (or stopped taking writes) and nothing more will
    // outlive the session.
    bool inMemory() const { return inMemory_; }

    // Kept for the life of the connection; invalid (and lastError() set) if the SQL is wrong.
    // Statements stay valid when the database goes on in memory.
    SqliteStatement prepare(std::string_view sql);

    // Runs an already bound write in a transaction of its own, taken IMMEDIATE so a second game
    // process waits on the busy timeout instead of failing. True when the write is kept: on
    // disk, or, once the file stopped taking writes (a full disk, an I/O error), in memory. That
    // moment is logged once, and from then on the database is a copy in memory of what the file
    // held, so reads go on giving every value written (see inMemory). Resets the statement
    // either way.
    bool write(SqliteStatement& statement);

    const std::string& lastError() const { return lastError_; }

  private:
    SqliteDatabase(sqlite3* connection, bool inMemory);
    void close();
    bool tryWrite(SqliteStatement& statement);
    bool continueInMemory();

    sqlite3* connection_ = nullptr;
    bool inMemory_ = false;
    // For the one line that says the file stopped taking writes: which file, and what it keeps.
    Log* log_ = nullptr;
    std::string what_;
    std::string purpose_;
    int lastCode_ = 0;
    SqliteStatement begin_;
    SqliteStatement commit_;
    SqliteStatement rollback_;
    std::string lastError_;
};

}  // namespace qv
