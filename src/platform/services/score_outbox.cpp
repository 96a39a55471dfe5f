#include "platform/services/score_outbox.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace qv {

MemoryScoreOutbox::MemoryScoreOutbox(std::vector<WaitingScore> initial)
    : scores_(std::move(initial)) {
    // Numbering continues above the highest id given: ids 4 and 9 make the next one 10. Without
    // initial scores it starts at 1.
    for (const WaitingScore& s : scores_) nextId_ = std::max(nextId_, s.id + 1);
}

std::int64_t MemoryScoreOutbox::add(std::string_view statistic, std::int64_t value,
                                    std::string_view recording, std::string_view ticket) {
    scores_.push_back(
        {nextId_, std::string(statistic), value, std::string(recording), std::string(ticket), {}});
    return nextId_++;
}

void MemoryScoreOutbox::remove(std::int64_t id) {
    std::erase_if(scores_, [id](const WaitingScore& s) { return s.id == id; });
}

void MemoryScoreOutbox::markQueued(std::int64_t id, std::string_view submission) {
    for (WaitingScore& s : scores_)
        if (s.id == id) s.submission = submission;
}

namespace {

constexpr std::array<SqliteColumn, 6> kColumns = {{
    {"id", "INTEGER"},
    {"statistic", "TEXT"},
    {"value", "INTEGER"},
    {"recording", "TEXT"},
    {"ticket", "TEXT"},
    {"submission", "TEXT"},
}};

// Version 2 keeps the ticket a score's game was played with; scores kept before have none.
// Version 3 keeps the service's number of a score it queued, so a score that waits for its
// verdict across a restart is asked about instead of sent again.
constexpr std::array<std::string_view, 2> kUpgrades = {
    "ALTER TABLE scores ADD COLUMN ticket TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE scores ADD COLUMN submission TEXT NOT NULL DEFAULT ''",
};

// AUTOINCREMENT: an id is never given twice, so a late answer can never remove a newer score.
constexpr SqliteSchema kSchema{
    "score outbox",
    "scores",
    kColumns,
    "CREATE TABLE scores ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " statistic TEXT NOT NULL,"
    " value INTEGER NOT NULL,"
    " recording TEXT NOT NULL,"
    " ticket TEXT NOT NULL DEFAULT '',"
    " submission TEXT NOT NULL DEFAULT ''"
    ")",
    3,
    kUpgrades,
};

}  // namespace

std::unique_ptr<SqliteScoreOutbox> SqliteScoreOutbox::open(const std::filesystem::path& file,
                                                           Log& log) {
    return std::unique_ptr<SqliteScoreOutbox>(
        new SqliteScoreOutbox(SqliteDatabase::open(file, kSchema, log), log));
}

SqliteScoreOutbox::SqliteScoreOutbox(SqliteDatabase database, Log& log)
    : database_(std::move(database)), log_(log) {
    insert_ = database_.prepare(
        "INSERT INTO scores (statistic, value, recording, ticket) VALUES (?1, ?2, ?3, ?4)");
    lastId_ = database_.prepare("SELECT max(id) FROM scores");
    delete_ = database_.prepare("DELETE FROM scores WHERE id = ?1");
    markQueued_ = database_.prepare("UPDATE scores SET submission = ?2 WHERE id = ?1");
    selectAll_ = database_.prepare(
        "SELECT id, statistic, value, recording, ticket, submission FROM scores ORDER BY id");
}

std::int64_t SqliteScoreOutbox::add(std::string_view statistic, std::int64_t value,
                                    std::string_view recording, std::string_view ticket) {
    insert_.bind(1, statistic);
    insert_.bind(2, value);
    insert_.bind(3, recording);
    insert_.bind(4, ticket);
    if (!database_.write(insert_)) {
        log_.error("keeping the score " + std::to_string(value) +
                   " for the leaderboard failed: " + database_.lastError());
        return 0;
    }
    wrote();
    // One game process writes its own outbox; the newest row is the one just added.
    SqliteStatement::ResetOnExit reset(lastId_);
    return lastId_.step() == StepResult::Row ? lastId_.integer(0) : 0;
}

void SqliteScoreOutbox::remove(std::int64_t id) {
    delete_.bind(1, id);
    // Deleting an id that is not there succeeds as well, and then wrote() is still called.
    if (!database_.write(delete_)) {
        log_.error("taking a sent score out of the outbox failed: " + database_.lastError());
        return;
    }
    wrote();
}

void SqliteScoreOutbox::markQueued(std::int64_t id, std::string_view submission) {
    markQueued_.bind(1, id);
    markQueued_.bind(2, submission);
    if (!database_.write(markQueued_)) {
        // The score stays as it was: sent again, the service answers for its ticket.
        log_.error("keeping the leaderboard's number of a sent score failed: " +
                   database_.lastError());
        return;
    }
    wrote();
}

std::vector<WaitingScore> SqliteScoreOutbox::waiting() {
    SqliteStatement::ResetOnExit reset(selectAll_);
    std::vector<WaitingScore> out;
    StepResult result;
    while ((result = selectAll_.step()) == StepResult::Row)
        out.push_back({selectAll_.integer(0), std::string(selectAll_.text(1)),
                       selectAll_.integer(2), std::string(selectAll_.text(3)),
                       std::string(selectAll_.text(4)), std::string(selectAll_.text(5))});
    if (result == StepResult::Failed)
        log_.error("reading the score outbox failed: " + std::string(selectAll_.errorMessage()));
    return out;
}

}  // namespace qv
