/*
 * Keeps game tickets in a vector or in an SQLite table, with the same rules for both. Reading
 * either store starts by dropping tickets whose time has come, then `take` removes the one that
 * expires last, while `stock` leaves the good ones in place. The SQLite store runs statements
 * prepared once in its constructor and calls `wrote()` after each successful write, so the hook
 * also runs for deletions.
 */
#include "platform/services/ticket_store.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace qv {

void MemoryTicketStore::add(const StoredTicket& ticket) {
    tickets_.push_back(ticket);
}

std::optional<StoredTicket> MemoryTicketStore::take(std::int64_t now) {
    // The expiry second itself is already too late: a ticket with `expiresAt` 100 is dropped when
    // `now` is 100.
    std::erase_if(tickets_, [now](const StoredTicket& t) { return t.expiresAt <= now; });
    if (tickets_.empty()) return std::nullopt;
    // The last of equals: the one added last, as the file's order by id gives it.
    auto best = tickets_.begin();
    for (auto it = tickets_.begin(); it != tickets_.end(); ++it)
        if (it->expiresAt >= best->expiresAt) best = it;
    // Copied out first, since erasing invalidates `best`.
    StoredTicket t = *best;
    tickets_.erase(best);
    return t;
}

std::vector<StoredTicket> MemoryTicketStore::stock(std::int64_t now) {
    std::erase_if(tickets_, [now](const StoredTicket& t) { return t.expiresAt <= now; });
    return tickets_;
}

namespace {

constexpr std::array<SqliteColumn, 3> kColumns = {{
    {"id", "INTEGER"},
    {"ticket", "TEXT"},
    {"expires_at", "INTEGER"},
}};

// AUTOINCREMENT never hands out an id twice, so ordering by id is ordering by insertion even after
// rows were deleted.
constexpr SqliteSchema kSchema{
    "game tickets",
    "tickets",
    kColumns,
    "CREATE TABLE tickets ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " ticket TEXT NOT NULL,"
    " expires_at INTEGER NOT NULL"
    ")",
    1,
};

}  // namespace

std::unique_ptr<SqliteTicketStore> SqliteTicketStore::open(const std::filesystem::path& file,
                                                           Log& log) {
    // The constructor is private, which `std::make_unique` could not call.
    return std::unique_ptr<SqliteTicketStore>(
        new SqliteTicketStore(SqliteDatabase::open(file, kSchema, log), log));
}

SqliteTicketStore::SqliteTicketStore(SqliteDatabase database, Log& log)
    : database_(std::move(database)), log_(log) {
    insert_ = database_.prepare("INSERT INTO tickets (ticket, expires_at) VALUES (?1, ?2)");
    expire_ = database_.prepare("DELETE FROM tickets WHERE expires_at <= ?1");
    // With expiries 50, 90 and 90 under ids 1, 2 and 3, this picks id 3, as the memory store does.
    newest_ = database_.prepare(
        "SELECT id, ticket, expires_at FROM tickets ORDER BY expires_at DESC, id DESC LIMIT 1");
    delete_ = database_.prepare("DELETE FROM tickets WHERE id = ?1");
    selectAll_ = database_.prepare("SELECT ticket, expires_at FROM tickets ORDER BY id");
}

void SqliteTicketStore::add(const StoredTicket& ticket) {
    // The text is bound without a copy, so `ticket` has to outlive the write.
    insert_.bind(1, ticket.text);
    insert_.bind(2, ticket.expiresAt);
    if (!database_.write(insert_)) {
        log_.error("keeping a game ticket failed: " + database_.lastError());
        return;
    }
    wrote();
}

void SqliteTicketStore::forgetExpired(std::int64_t now) {
    expire_.bind(1, now);
    if (database_.write(expire_)) wrote();
}

std::optional<StoredTicket> SqliteTicketStore::take(std::int64_t now) {
    forgetExpired(now);
    std::int64_t id = 0;
    StoredTicket t;
    {
        // The inner block ends the read before the delete starts. The text is copied into `t`
        // because the column's view dies with the reset.
        SqliteStatement::ResetOnExit reset(newest_);
        if (newest_.step() != StepResult::Row) return std::nullopt;
        id = newest_.integer(0);
        t = {std::string(newest_.text(1)), newest_.integer(2)};
    }
    delete_.bind(1, id);
    if (!database_.write(delete_)) {
        // A ticket that cannot be crossed out is not played: the service would take only one
        // of the two games it could start.
        log_.error("taking a game ticket failed: " + database_.lastError());
        return std::nullopt;
    }
    wrote();
    return t;
}

std::vector<StoredTicket> SqliteTicketStore::stock(std::int64_t now) {
    forgetExpired(now);
    SqliteStatement::ResetOnExit reset(selectAll_);
    std::vector<StoredTicket> out;
    StepResult result;
    // A failed step ends the loop as Done does; the rows read until then are still returned.
    while ((result = selectAll_.step()) == StepResult::Row)
        out.push_back({std::string(selectAll_.text(0)), selectAll_.integer(1)});
    if (result == StepResult::Failed)
        log_.error("reading the game tickets failed: " + std::string(selectAll_.errorMessage()));
    return out;
}

}  // namespace qv
