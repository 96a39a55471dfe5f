#pragma once
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/services/analytics.hpp"
#include "platform/services/log.hpp"
#include "platform/services/sqlite_database.hpp"
#include "platform/services/sqlite_statement.hpp"

namespace qv {

// Events in their own SQLite file (analytics.sqlite in the data folder), each on disk when
// customEvent returns. The file is checked and, if damaged, replaced like the preferences.
class SqliteAnalytics : public Analytics {
  public:
    // Never null. `log` must outlive the object: failed writes are reported there.
    static std::unique_ptr<SqliteAnalytics> open(const std::filesystem::path& file, Log& log);

    void customEvent(std::string_view name) override;
    // Every kept event, oldest first: for tests and tools.
    std::vector<AnalyticsRecord> events();

    bool inMemory() const { return database_.inMemory(); }

  private:
    SqliteAnalytics(SqliteDatabase database, Log& log);

    SqliteDatabase database_;  // first, so it closes after the statements are finalized
    Log& log_;
    SqliteStatement insert_;
    SqliteStatement selectAll_;
};

}  // namespace qv
