/*
 * Keeps reminders and notification channels as rows of one SQLite table, told apart by the kind
 * column. The constructor prepares the statements once, and later calls bind and reuse them.
 * Changes go through SqliteDatabase::write, one transaction each, while the listing methods share
 * select. A statement that fails is logged and shows as false or as a shorter list.
 */
#include "platform/services/reminder_store.hpp"

#include <array>
#include <utility>

#include "platform/services/log.hpp"

namespace qv {
namespace {

// Names, types and order must match the CREATE TABLE text below. Opening compares the file's table
// with this list column by column, and a mismatch in a file of this version or an older one gets
// it moved aside as damaged.
constexpr std::array<SqliteColumn, 11> kColumns = {{
    {"id", "INTEGER"},
    {"kind", "TEXT"},
    {"channel", "TEXT"},
    {"title", "TEXT"},
    {"body", "TEXT"},
    {"large_icon", "TEXT"},
    {"small_icon", "TEXT"},
    {"color_rgba", "INTEGER"},
    {"fire_time", "TEXT"},
    {"fire_unix", "INTEGER"},
    {"state", "TEXT"},
}};

// The first string names the data in log messages, the second is the table looked up in the file.
// The closing number is written as the file's user_version when that is lower; a file with a
// higher one is used only if its columns still match.
constexpr SqliteSchema kSchema{
    "reminders",
    "reminders",
    kColumns,
    "CREATE TABLE reminders ("
    " id INTEGER PRIMARY KEY,"
    " kind TEXT NOT NULL,"
    " channel TEXT NOT NULL,"
    " title TEXT NOT NULL,"
    " body TEXT NOT NULL,"
    " large_icon TEXT NOT NULL,"
    " small_icon TEXT NOT NULL,"
    " color_rgba INTEGER NOT NULL,"
    " fire_time TEXT NOT NULL,"
    " fire_unix INTEGER NOT NULL,"
    " state TEXT NOT NULL"
    ")",
    1,
};

// This order fixes the indexes that select reads, from 0 for id to 10 for state. The trailing
// space lets a WHERE clause be appended directly.
constexpr const char* kSelect =
    "SELECT id, kind, channel, title, body, large_icon, small_icon, color_rgba, fire_time, "
    "fire_unix, state FROM reminders ";

}  // namespace

std::unique_ptr<ReminderStore> ReminderStore::open(std::optional<std::filesystem::path> file,
                                                   Log& log) {
    return std::unique_ptr<ReminderStore>(new ReminderStore(
        SqliteDatabase::open(file ? *file : std::filesystem::path(":memory:"), kSchema, log), log));
}

ReminderStore::ReminderStore(SqliteDatabase database, Log& log)
    : database_(std::move(database)), log_(log) {
    // No id is named, so SQLite picks it, normally one above the highest in the table.
    insert_ = database_.prepare(
        "INSERT INTO reminders (kind, channel, title, body, large_icon, small_icon, color_rgba, "
        "fire_time, fire_unix, state) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
    deleteChannel_ =
        database_.prepare("DELETE FROM reminders WHERE kind = 'channel' AND channel = ?1");
    // Marking a reminder twice, or an id that is not there, changes no row and still counts as
    // success.
    markShown_ = database_.prepare(
        "UPDATE reminders SET state = 'shown' WHERE id = ?1 AND state = 'scheduled'");
    selectReminders_ =
        database_.prepare(std::string(kSelect) + "WHERE kind = 'reminder' ORDER BY id");
    selectChannels_ =
        database_.prepare(std::string(kSelect) + "WHERE kind = 'channel' ORDER BY id");
    // Rows firing at 160, 100 and 120, asked with 120, give those at 100 and 120 in that order.
    // Equal times fall back to id.
    selectDue_ = database_.prepare(std::string(kSelect) +
                                   "WHERE kind = 'reminder' AND state = 'scheduled' AND "
                                   "fire_unix <= ?1 ORDER BY fire_unix, id");
}

// The table itself does not forbid two rows for one channel, so the earlier one is deleted first.
// On a first registration the delete matches nothing and still succeeds. The new row gets a new
// place too: a channel registered again moves to the end of channels().
bool ReminderStore::putChannel(const StoredReminder& channel) {
    deleteChannel_.bind(1, channel.channel);
    if (!database_.write(deleteChannel_)) {
        log_.error("registering the notification channel \"" + channel.channel +
                   "\" failed: " + database_.lastError());
        return false;
    }
    // The kind is set on a copy, since it defaults to "reminder" and the row would then be listed
    // among the reminders.
    StoredReminder row = channel;
    row.kind = "channel";
    return add(row);
}

bool ReminderStore::add(const StoredReminder& r) {
    insert_.bind(1, r.kind);
    insert_.bind(2, r.channel);
    insert_.bind(3, r.title);
    insert_.bind(4, r.body);
    insert_.bind(5, r.largeIcon);
    insert_.bind(6, r.smallIcon);
    // Widening from unsigned keeps the number positive: 0xFF0000FF is stored as 4278190335, and
    // select narrows it back to the same 32 bits.
    insert_.bind(7, std::int64_t(r.colorRgba));
    insert_.bind(8, r.fireTime);
    insert_.bind(9, r.fireUnixSeconds);
    insert_.bind(10, r.state);
    if (!database_.write(insert_)) {
        log_.error("keeping the " + r.kind + " \"" + r.title +
                   "\" failed: " + database_.lastError());
        return false;
    }
    return true;
}

bool ReminderStore::markShown(std::int64_t id) {
    markShown_.bind(1, id);
    if (!database_.write(markShown_)) {
        log_.error("marking a reminder as shown failed: " + database_.lastError());
        return false;
    }
    return true;
}

// A null `bound` means the statement takes no parameter.
std::vector<StoredReminder> ReminderStore::select(SqliteStatement& statement, std::int64_t* bound) {
    SqliteStatement::ResetOnExit reset(statement);
    if (bound) statement.bind(1, *bound);
    std::vector<StoredReminder> rows;
    StepResult result;
    while ((result = statement.step()) == StepResult::Row) {
        StoredReminder r;
        r.id = statement.integer(0);
        r.kind = statement.text(1);
        r.channel = statement.text(2);
        r.title = statement.text(3);
        r.body = statement.text(4);
        r.largeIcon = statement.text(5);
        r.smallIcon = statement.text(6);
        r.colorRgba = std::uint32_t(statement.integer(7));
        r.fireTime = statement.text(8);
        r.fireUnixSeconds = statement.integer(9);
        r.state = statement.text(10);
        rows.push_back(std::move(r));
    }
    // The loop stops on the end of the rows and on a failure alike. Rows read before a failure are
    // still returned, so only the log tells a partial list from a full one.
    if (result == StepResult::Failed)
        log_.error("reading the reminders failed: " + std::string(statement.errorMessage()));
    return rows;
}

std::vector<StoredReminder> ReminderStore::reminders() {
    return select(selectReminders_, nullptr);
}

std::vector<StoredReminder> ReminderStore::channels() {
    return select(selectChannels_, nullptr);
}

std::vector<StoredReminder> ReminderStore::due(std::int64_t unixSeconds) {
    return select(selectDue_, &unixSeconds);
}

}  // namespace qv
