/*
 * Appends named events with their time to an SQLite table and reads them back in id order. The
 * constructor prepares one insert and one select, which later calls reuse. A failed write is
 * logged and goes no further, since customEvent returns nothing.
 */
#include "platform/services/sqlite_analytics.hpp"

#include <array>
#include <utility>

#include "platform/services/utc_time.hpp"

namespace qv {
namespace {

// Must list the same columns in the same order as the CREATE TABLE text, because opening compares
// the file's table with it.
constexpr std::array<SqliteColumn, 4> kColumns = {{
    {"id", "INTEGER"},
    {"name", "TEXT"},
    {"time_utc", "TEXT"},
    {"unix_ms", "INTEGER"},
}};

constexpr SqliteSchema kSchema{
    "analytics",
    "events",
    kColumns,
    "CREATE TABLE events ("
    " id INTEGER PRIMARY KEY,"
    " name TEXT NOT NULL,"
    " time_utc TEXT NOT NULL,"
    " unix_ms INTEGER NOT NULL"
    ")",
    1,
};

}  // namespace

std::unique_ptr<SqliteAnalytics> SqliteAnalytics::open(const std::filesystem::path& file,
                                                       Log& log) {
    return std::unique_ptr<SqliteAnalytics>(
        new SqliteAnalytics(SqliteDatabase::open(file, kSchema, log), log));
}

SqliteAnalytics::SqliteAnalytics(SqliteDatabase database, Log& log)
    : database_(std::move(database)), log_(log) {
    insert_ = database_.prepare("INSERT INTO events (name, time_utc, unix_ms) VALUES (?1, ?2, ?3)");
    selectAll_ = database_.prepare("SELECT name, time_utc, unix_ms FROM events ORDER BY id");
}

void SqliteAnalytics::customEvent(std::string_view name) {
    // The clock is read once, so the text and the number in a row describe the same instant.
    const std::int64_t now = unixMillisNow();
    const std::string timeUtc = formatUtcMillis(now);
    insert_.bind(1, name);
    insert_.bind(2, timeUtc);
    insert_.bind(3, now);
    if (!database_.write(insert_)) {
        log_.error("keeping analytics event \"" + std::string(name) +
                   "\" failed: " + database_.lastError());
    }
}

std::vector<AnalyticsRecord> SqliteAnalytics::events() {
    SqliteStatement::ResetOnExit reset(selectAll_);
    std::vector<AnalyticsRecord> records;
    StepResult result;
    while ((result = selectAll_.step()) == StepResult::Row) {
        // The texts are copied into strings before the next step, because SQLite does not keep a
        // row's text once the statement moves on.
        records.push_back({std::string(selectAll_.text(0)), std::string(selectAll_.text(1)),
                           selectAll_.integer(2)});
    }
    if (result == StepResult::Failed) {
        log_.error("reading analytics events failed: " + std::string(selectAll_.errorMessage()));
    }
    return records;
}

}  // namespace qv
