/*
 * Keeps named integers and texts as rows of one SQLite table. Both factories open a database with
 * the same schema and pass it to the constructor, which prepares the four statements the other
 * methods reuse. Lookups share one statement, so each holds a guard that resets it afterwards. A
 * failed read is logged and yields the default, false or the rows read so far; a failed write is
 * only logged.
 */
#include "platform/services/sqlite_preference_store.hpp"

#include <array>
#include <limits>
#include <utility>

namespace qv {
namespace {

// Exactly one of the two values is set; which one says the entry's kind.
constexpr std::array<SqliteColumn, 3> kColumns = {{
    {"key", "TEXT"},
    {"int_value", "INTEGER"},
    {"text_value", "TEXT"},
}};

// The columns in the SQL must agree with kColumns, since opening checks the table against that
// list. The CHECK compares two truth values: 5 and NULL give 0 <> 1, which passes, while two NULLs
// give 1 <> 1 and the row is refused.
constexpr SqliteSchema kSchema{
    "preferences",
    "preferences",
    kColumns,
    "CREATE TABLE preferences ("
    " key TEXT NOT NULL PRIMARY KEY,"
    " int_value INTEGER,"
    " text_value TEXT,"
    " CHECK ((int_value IS NULL) <> (text_value IS NULL))"
    ") WITHOUT ROWID",
    1,
};

// Narrowing 2147483648 to 32 bits would give -2147483648, so callers test the range before they
// cast.
bool fitsInt32(std::int64_t value) {
    return value >= std::numeric_limits<std::int32_t>::min() &&
           value <= std::numeric_limits<std::int32_t>::max();
}

}  // namespace

std::unique_ptr<SqlitePreferenceStore> SqlitePreferenceStore::open(
    const std::filesystem::path& file, Log& log) {
    return std::unique_ptr<SqlitePreferenceStore>(
        new SqlitePreferenceStore(SqliteDatabase::open(file, kSchema, log), log));
}

std::unique_ptr<SqlitePreferenceStore> SqlitePreferenceStore::openCopy(
    const std::filesystem::path& file, Log& log) {
    return std::unique_ptr<SqlitePreferenceStore>(
        new SqlitePreferenceStore(SqliteDatabase::openCopy(file, kSchema, log), log));
}

SqlitePreferenceStore::SqlitePreferenceStore(SqliteDatabase database, Log& log)
    : database_(std::move(database)), log_(log) {
    select_ = database_.prepare("SELECT int_value, text_value FROM preferences WHERE key = ?1");
    selectAll_ =
        database_.prepare("SELECT key, int_value, text_value FROM preferences ORDER BY key");
    // Each upsert sets one value column and nulls the other, so a key can change its kind without
    // breaking the CHECK: a text overwritten by 7 becomes (7, NULL).
    upsertInt_ = database_.prepare(
        "INSERT INTO preferences (key, int_value, text_value) VALUES (?1, ?2, NULL)"
        " ON CONFLICT (key) DO UPDATE SET int_value = excluded.int_value, text_value = NULL");
    upsertText_ = database_.prepare(
        "INSERT INTO preferences (key, int_value, text_value) VALUES (?1, NULL, ?2)"
        " ON CONFLICT (key) DO UPDATE SET int_value = NULL, text_value = excluded.text_value");
}

void SqlitePreferenceStore::report(std::string_view doing, std::string_view key,
                                   std::string_view message) {
    log_.error(std::string(doing) + " preference \"" + std::string(key) +
               "\" failed: " + std::string(message));
}

bool SqlitePreferenceStore::findRow(std::string_view key) {
    select_.bind(1, key);
    const StepResult result = select_.step();
    // Logged here, before the caller's guard resets the statement. To the caller a failure then
    // looks like a missing key.
    if (result == StepResult::Failed) report("reading", key, select_.errorMessage());
    return result == StepResult::Row;
}

std::int32_t SqlitePreferenceStore::getInt(std::string_view key, std::int32_t defaultValue) {
    SqliteStatement::ResetOnExit reset(select_);
    // Column 0 is int_value, so a key that holds a text also gives the default.
    if (!findRow(key) || select_.isNull(0)) return defaultValue;
    // Only this store writes the file, but a value from elsewhere must not wrap around.
    const std::int64_t value = select_.integer(0);
    return fitsInt32(value) ? std::int32_t(value) : defaultValue;
}

std::string SqlitePreferenceStore::getString(std::string_view key, std::string_view defaultValue) {
    SqliteStatement::ResetOnExit reset(select_);
    if (!findRow(key) || select_.isNull(1)) return std::string(defaultValue);
    // The view ends with the reset, so the copy is made before the guard's destructor runs.
    return std::string(select_.text(1));
}

bool SqlitePreferenceStore::hasKey(std::string_view key) {
    SqliteStatement::ResetOnExit reset(select_);
    return findRow(key);
}

void SqlitePreferenceStore::setInt(std::string_view key, std::int32_t value) {
    // The key is bound without a copy and has to live until write() resets the statement.
    upsertInt_.bind(1, key);
    upsertInt_.bind(2, std::int64_t(value));
    writeOrLog(upsertInt_, key);
}

void SqlitePreferenceStore::setString(std::string_view key, std::string_view value) {
    upsertText_.bind(1, key);
    upsertText_.bind(2, value);
    writeOrLog(upsertText_, key);
}

void SqlitePreferenceStore::writeOrLog(SqliteStatement& statement, std::string_view key) {
    if (!database_.write(statement)) report("writing", key, database_.lastError());
}

std::vector<PrefEntry> SqlitePreferenceStore::snapshot() {
    SqliteStatement::ResetOnExit reset(selectAll_);
    std::vector<PrefEntry> entries;
    StepResult result;
    while ((result = selectAll_.step()) == StepResult::Row) {
        PrefEntry entry;
        entry.key = selectAll_.text(0);
        if (!selectAll_.isNull(1)) {
            const std::int64_t value = selectAll_.integer(1);
            // An integer out of range is left out of the list, where getInt would give its
            // default.
            if (!fitsInt32(value)) continue;
            entry.intValue = std::int32_t(value);
        } else {
            entry.isText = true;
            entry.textValue = selectAll_.text(2);
        }
        entries.push_back(std::move(entry));
    }
    // The loop ends on failure as well as on the last row, so the two are told apart here.
    if (result == StepResult::Failed) {
        log_.error("reading all preferences failed: " + std::string(selectAll_.errorMessage()));
    }
    return entries;
}

}  // namespace qv
