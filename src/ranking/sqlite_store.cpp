/*
 * Keeps players, best scores, submissions and used tickets in one SQLite file. A submission enters
 * as 'queued' through submit or enqueue, claim or reclaim hands it to a verifier, and finish
 * writes the verdict and, for a better value, the score that best, rank and page read. The calls
 * above do their database work under mutex_; take, submitLocked and finishLocked expect it to be
 * held already. The row's status and its count of takes survive a restart, while claimed_, which
 * remembers when a submission was handed out, lives in memory. SQLite failures surface as
 * StoreUnavailable.
 */
#include "ranking/sqlite_store.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include "ranking/rules.hpp"

namespace qv::ranking {

namespace {

// Runs at each open, and IF NOT EXISTS leaves a table that is already there as it is. A new column
// therefore needs its own step for older files, as addTakesColumn does, and an index here may name
// only columns those files already have. AUTOINCREMENT keeps submission ids from being used twice,
// which matters because the id also becomes the score's seq and so breaks ties.
const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS players(
  player_id TEXT PRIMARY KEY,
  custom_id TEXT UNIQUE,
  secret_digest TEXT UNIQUE,
  display_name TEXT);
CREATE TABLE IF NOT EXISTS scores(
  statistic TEXT NOT NULL,
  player_id TEXT NOT NULL,
  value INTEGER NOT NULL,
  seq INTEGER NOT NULL,
  PRIMARY KEY(statistic, player_id));
CREATE INDEX IF NOT EXISTS scores_rank ON scores(statistic, value DESC, seq ASC);
CREATE TABLE IF NOT EXISTS submissions(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  player_id TEXT NOT NULL,
  statistic TEXT NOT NULL,
  value INTEGER NOT NULL,
  recording BLOB,
  status TEXT NOT NULL,
  reason TEXT NOT NULL DEFAULT '',
  takes INTEGER NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS submissions_queued ON submissions(status, id);
CREATE INDEX IF NOT EXISTS submissions_of_player ON submissions(player_id, status);
CREATE TABLE IF NOT EXISTS used_tickets(
  ticket_id TEXT PRIMARY KEY,
  expires_at INTEGER NOT NULL,
  submission_id INTEGER);
CREATE INDEX IF NOT EXISTS used_tickets_expiry ON used_tickets(expires_at);
)sql";

// Players of a file from before install secrets: the custom id was the sign-in and could not
// be missing. The table is made again with room for a secret (and for a player without a
// custom id), in one transaction, keeping every player, name and id.
const char* kPlayersWithSecrets = R"sql(
BEGIN IMMEDIATE;
CREATE TABLE players_with_secrets(
  player_id TEXT PRIMARY KEY,
  custom_id TEXT UNIQUE,
  secret_digest TEXT UNIQUE,
  display_name TEXT);
INSERT INTO players_with_secrets(player_id, custom_id, display_name)
  SELECT player_id, custom_id, display_name FROM players;
DROP TABLE players;
ALTER TABLE players_with_secrets RENAME TO players;
COMMIT;
)sql";

// A prepared statement that finalizes itself; every value goes in as a bound parameter.
class Statement {
  public:
    // When preparing fails, the destructor does not run, but SQLite has left s_ null, so nothing
    // leaks.
    Statement(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &s_, nullptr) != SQLITE_OK)
            throw StoreUnavailable(std::string("sqlite: ") + sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(s_); }
    Statement& bind(int i, const std::string& v) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so a caller may pass a temporary
        // string. The length is given, so a NUL inside a recording does not end it. Parameters
        // count from 1, the columns read below from 0.
        sqlite3_bind_text(s_, i, v.data(), int(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bind(int i, std::int64_t v) {
        sqlite3_bind_int64(s_, i, v);
        return *this;
    }
    Statement& bindNull(int i) {
        sqlite3_bind_null(s_, i);
        return *this;
    }
    // True while a row is there.
    bool step() {
        int rc = sqlite3_step(s_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        // A lock that outlasts the busy timeout ends here too, as does a broken constraint such as
        // a second use of one ticket id.
        throw StoreUnavailable(std::string("sqlite: ") + sqlite3_errmsg(db_));
    }
    std::string text(int c) {
        // The text is asked for before its size, because reading it as text may convert the value
        // and change its length. A NULL column comes back as an empty string; callers that must
        // tell the two apart ask isNull first.
        auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s_, c));
        return p ? std::string(p, std::size_t(sqlite3_column_bytes(s_, c))) : std::string();
    }
    bool isNull(int c) { return sqlite3_column_type(s_, c) == SQLITE_NULL; }
    std::int64_t integer(int c) { return sqlite3_column_int64(s_, c); }

  private:
    // Borrowed from the store and needed for the error message; the connection must stay open
    // longer than the statement.
    sqlite3* db_;
    sqlite3_stmt* s_ = nullptr;
};

}  // namespace

// Opens or creates the file and brings its tables up to date. On failure it returns null with the
// cause in `error`, and nothing stays open. With `exclusive`, a lock on the file is held for the
// store's whole life, so a second exclusive open of it fails at once instead of waiting.
std::unique_ptr<SqliteStore> SqliteStore::open(const std::filesystem::path& file,
                                               std::string& error, int reclaimAfterMs,
                                               bool exclusive) {
    int lockFd = -1;
    if (exclusive) {
        // This may be the call that creates the file, hence the mode: only the owner may read or
        // write it.
        lockFd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (lockFd < 0) {
            error = "cannot open " + file.string() + ": " + std::strerror(errno);
            return nullptr;
        }
        if (::flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
            error = errno == EWOULDBLOCK
                        ? file.string() +
                              " is in use by another server; one SQLite file serves one "
                              "server (several servers share a Redis)"
                        : "cannot lock " + file.string() + ": " + std::strerror(errno);
            ::close(lockFd);
            return nullptr;
        }
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        error = "cannot open " + file.string() + ": " + (db ? sqlite3_errmsg(db) : "no memory");
        // SQLite can hand back a handle even when opening fails, and it must still be closed;
        // closing null does nothing.
        sqlite3_close(db);
        if (lockFd >= 0) ::close(lockFd);
        return nullptr;
    }
    // Another connection's lock is waited for up to 5 seconds before a statement fails as busy.
    sqlite3_busy_timeout(db, 5000);
    std::unique_ptr<SqliteStore> s(new SqliteStore(db, reclaimAfterMs));
    // From here the store owns both the connection and the lock, so the early return below
    // releases them through the destructor.
    s->lockFd_ = lockFd;
    try {
        // WAL with full synchronous commits: a committed score survives a power cut.
        s->exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;");
        // The tables must exist before the two steps after this, which look for columns in them
        // and alter them.
        s->exec(kSchema);
        s->addTakesColumn();
        s->addSecretColumn();
    } catch (const StoreUnavailable& e) {
        error = file.string() + ": " + e.what();
        return nullptr;
    }
    return s;
}

SqliteStore::~SqliteStore() {
    // The connection closes before the lock goes, so no other exclusive server gets in while it is
    // open. The order also matters because closing any descriptor of a file drops the process's
    // POSIX record locks on it, and SQLite relies on those.
    sqlite3_close(db_);
    if (lockFd_ >= 0) ::close(lockFd_);
}

// A file made before submissions counted their takes gets the column; its queued submissions
// start with none.
void SqliteStore::addTakesColumn() {
    Statement columns(db_, "SELECT 1 FROM pragma_table_info('submissions') WHERE name = 'takes'");
    if (columns.step()) return;
    exec("ALTER TABLE submissions ADD COLUMN takes INTEGER NOT NULL DEFAULT 0");
}

// Rebuilds the players table of an older file. ALTER TABLE in SQLite can neither add a UNIQUE
// column nor lift a NOT NULL, so the rows are copied to a new table that takes the old name. A
// file that has the column is left alone.
void SqliteStore::addSecretColumn() {
    Statement columns(db_,
                      "SELECT 1 FROM pragma_table_info('players') WHERE name = 'secret_digest'");
    if (columns.step()) return;
    try {
        exec(kPlayersWithSecrets);
    } catch (...) {
        // A statement that fails midway leaves the transaction open. The rollback goes straight to
        // SQLite and ignores its result, so that the first error is the one that reaches the
        // caller.
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void SqliteStore::exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        // Copied first, since the message belongs to SQLite and is freed before the throw.
        std::string text = message ? message : "error";
        sqlite3_free(message);
        throw StoreUnavailable("sqlite: " + text);
    }
}

namespace {

// `where` is pasted into the SQL, so it must be a column name written in the code and never input;
// the key is bound. The columns used here are unique, so at most one row matches. A player without
// a custom id gets an empty customId.
std::optional<Player> findPlayer(sqlite3* db, const char* where, const std::string& key) {
    Statement find(db, (std::string("SELECT player_id, custom_id, display_name FROM players "
                                    "WHERE ") +
                        where + " = ?")
                           .c_str());
    find.bind(1, key);
    if (!find.step()) return std::nullopt;
    Player p{find.text(0), find.text(1), {}};
    if (!find.isNull(2)) p.displayName = find.text(2);
    return p;
}

}  // namespace

// Finds the player of a secret, or lets the secret take over an older player by custom id, or
// makes a new player, in that order. BEGIN IMMEDIATE takes the write lock before the first lookup,
// so no other connection can add the same player between the search and the insert.
Player SqliteStore::signIn(const std::string& secretDigest, const std::string& previousId) {
    std::lock_guard lock(mutex_);
    exec("BEGIN IMMEDIATE");
    try {
        std::optional<Player> p = findPlayer(db_, "secret_digest", secretDigest);
        if (!p && !previousId.empty()) {
            // An install from before secrets proves its old custom id once: the player becomes
            // the secret's, and the custom id alone signs nobody in any more.
            Statement claim(db_,
                            "UPDATE players SET secret_digest = ? "
                            "WHERE custom_id = ? AND secret_digest IS NULL");
            claim.bind(1, secretDigest).bind(2, previousId).step();
            // One changed row means the custom id existed and had no secret yet. With none
            // changed, p stays empty and a new player is made below. If that custom id belongs to
            // a player who already has a secret, the new one goes without it.
            if (sqlite3_changes(db_) == 1) p = findPlayer(db_, "secret_digest", secretDigest);
        }
        if (!p) {
            p = Player{newPlayerId(), {}, {}};
            // The install's public id names the new player when no other player has it.
            if (!previousId.empty() && !findPlayer(db_, "custom_id", previousId))
                p->customId = previousId;
            Statement add(db_,
                          "INSERT INTO players(player_id, custom_id, secret_digest) "
                          "VALUES(?, ?, ?)");
            // A missing custom id is stored as NULL, because a UNIQUE column accepts many NULLs
            // but only one empty string.
            add.bind(1, p->playerId);
            if (p->customId.empty())
                add.bindNull(2);
            else
                add.bind(2, p->customId);
            add.bind(3, secretDigest).step();
        }
        exec("COMMIT");
        return *p;
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// Signs in by install id alone and makes the player on first use. Such a player has no secret, so
// a later signIn that names the same id as previousId can attach one.
Player SqliteStore::localPlayer(const std::string& installId) {
    std::lock_guard lock(mutex_);
    if (std::optional<Player> p = findPlayer(db_, "custom_id", installId)) return *p;
    Player p{newPlayerId(), installId, {}};
    Statement add(db_, "INSERT INTO players(player_id, custom_id) VALUES(?, ?)");
    add.bind(1, p.playerId).bind(2, installId).step();
    return p;
}

std::optional<Player> SqliteStore::player(const std::string& playerId) {
    std::lock_guard lock(mutex_);
    return findPlayer(db_, "player_id", playerId);
}

void SqliteStore::setDisplayName(const std::string& playerId, const std::string& name) {
    std::lock_guard lock(mutex_);
    // An empty name is stored as NULL, which findPlayer and page read back as no name. An unknown
    // player id matches no row and raises no error.
    Statement set(db_, "UPDATE players SET display_name = ? WHERE player_id = ?");
    if (name.empty())
        set.bindNull(1);
    else
        set.bind(1, name);
    set.bind(2, playerId).step();
}

std::optional<std::int64_t> SqliteStore::best(const std::string& statistic,
                                              const std::string& playerId) {
    std::lock_guard lock(mutex_);
    Statement find(db_, "SELECT value FROM scores WHERE statistic = ? AND player_id = ?");
    find.bind(1, statistic).bind(2, playerId);
    if (!find.step()) return std::nullopt;
    return find.integer(0);
}

// The rank counts from 0 and is the number of scores ahead: higher values, and equal values with a
// lower seq. With 90 (seq 3), 70 (seq 4) and 70 (seq 9), the last one has rank 2.
std::optional<std::int64_t> SqliteStore::rank(const std::string& statistic,
                                              const std::string& playerId) {
    std::lock_guard lock(mutex_);
    Statement above(db_,
                    "SELECT COUNT(*) FROM scores o JOIN scores p ON p.statistic = o.statistic "
                    "WHERE p.statistic = ? AND p.player_id = ? AND "
                    "(o.value > p.value OR (o.value = p.value AND o.seq < p.seq))");
    above.bind(1, statistic).bind(2, playerId);
    // COUNT gives a row with 0 even for a player without a score, so this second query is what
    // tells first place from no place.
    Statement has(db_, "SELECT 1 FROM scores WHERE statistic = ? AND player_id = ?");
    has.bind(1, statistic).bind(2, playerId);
    if (!has.step() || !above.step()) return std::nullopt;
    return above.integer(0);
}

BoardPage SqliteStore::page(const std::string& statistic, std::int64_t start, int max) {
    std::lock_guard lock(mutex_);
    BoardPage page;
    Statement count(db_, "SELECT COUNT(*) FROM scores WHERE statistic = ?");
    count.bind(1, statistic);
    if (count.step()) page.total = count.integer(0);
    // The order is the one rank counts by, so an entry's position equals its player's rank. The
    // LEFT JOIN keeps a score whose player row is missing and shows it without a name.
    Statement rows(db_,
                   "SELECT s.player_id, p.display_name, s.value FROM scores s "
                   "LEFT JOIN players p ON p.player_id = s.player_id WHERE s.statistic = ? "
                   "ORDER BY s.value DESC, s.seq ASC LIMIT ? OFFSET ?");
    rows.bind(1, statistic).bind(2, std::int64_t(max)).bind(3, start);
    // Positions go on from the offset: a start of 20 numbers the entries 20, 21 and so on.
    std::int64_t position = start;
    while (rows.step()) {
        BoardEntry e{position++, rows.text(0), {}, rows.integer(2)};
        if (!rows.isNull(1)) e.displayName = rows.text(1);
        page.entries.push_back(std::move(e));
    }
    return page;
}

// Queues a submission without looking at the player's best score, at tickets, at the queue's
// length or at what the player already has waiting; submit does those checks.
std::string SqliteStore::enqueue(const std::string& playerId, const std::string& statistic,
                                 std::int64_t value, const std::string& recording) {
    std::string id;
    {
        std::lock_guard lock(mutex_);
        Statement add(db_,
                      "INSERT INTO submissions(player_id, statistic, value, recording, status) "
                      "VALUES(?, ?, ?, ?, 'queued')");
        add.bind(1, playerId).bind(2, statistic).bind(3, value).bind(4, recording).step();
        id = std::to_string(sqlite3_last_insert_rowid(db_));
        // Changed under the lock, since a waiting claim compares this counter to see that
        // something new arrived.
        ++enqueued_;
    }
    queued_.notify_one();
    return id;
}

// Runs submitLocked as one transaction, so the ticket's use, the replaced submission and the new
// one are stored together or not at all.
Submitted SqliteStore::submit(const NewSubmission& n) {
    Submitted out;
    {
        std::lock_guard lock(mutex_);
        exec("BEGIN IMMEDIATE");
        try {
            out = submitLocked(n);
            // A full queue or a used ticket undoes everything, including the clearing of expired
            // tickets. An unchanged score commits, because its ticket must stay used.
            exec(out.outcome == Submitted::Outcome::QueueFull ||
                         out.outcome == Submitted::Outcome::TicketUsed
                     ? "ROLLBACK"
                     : "COMMIT");
        } catch (...) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
        // Counted after the commit, so a verifier is not woken for a row that was rolled back.
        if (out.outcome == Submitted::Outcome::Queued) ++enqueued_;
    }
    if (out.outcome == Submitted::Outcome::Queued) queued_.notify_one();
    return out;
}

// Needs mutex_ held and a transaction open. The order matters: the ticket is checked before the
// best score, so a used ticket is refused even with a low value, and nothing is replaced until the
// queue limit has passed.
Submitted SqliteStore::submitLocked(const NewSubmission& n) {
    Submitted out;
    // Records the ticket against the submission it paid for, or against NULL when the value was no
    // improvement. A submission without a ticket records nothing.
    auto useTicket = [&](const std::string& submissionId) {
        if (n.ticketId.empty()) return;
        Statement use(db_,
                      "INSERT INTO used_tickets(ticket_id, expires_at, submission_id) "
                      "VALUES(?, ?, ?)");
        use.bind(1, n.ticketId).bind(2, n.ticketExpiresAt);
        if (submissionId.empty())
            use.bindNull(3);
        else
            use.bind(3, std::int64_t(std::stoll(submissionId)));
        use.step();
    };
    if (!n.ticketId.empty()) {
        // A ticket past its lifetime is refused before it gets here: its use need not be kept.
        Statement forget(db_, "DELETE FROM used_tickets WHERE expires_at < ?");
        // With now at 1000, a ticket that expires at 999 is forgotten and one that expires at 1000
        // is kept.
        forget.bind(1, n.now).step();
        Statement used(db_, "SELECT 1 FROM used_tickets WHERE ticket_id = ?");
        used.bind(1, n.ticketId);
        if (used.step()) {
            out.outcome = Submitted::Outcome::TicketUsed;
            return out;
        }
    }
    {
        Statement best(db_, "SELECT value FROM scores WHERE statistic = ? AND player_id = ?");
        best.bind(1, n.statistic).bind(2, n.playerId);
        // A tie is no improvement: with a best of 120, a claim of 120 is not queued, and one of
        // 121 goes on.
        if (best.step() && n.value <= best.integer(0)) {
            out.outcome = Submitted::Outcome::Unchanged;
            out.best = best.integer(0);
            useTicket({});
            return out;
        }
    }
    {
        // Looks for the player's waiting submission whatever its statistic. Several can wait after
        // enqueue; the newest is the one reported, though the update below replaces them all.
        Statement waiting(db_,
                          "SELECT id FROM submissions WHERE player_id = ? AND status = 'queued' "
                          "ORDER BY id DESC LIMIT 1");
        waiting.bind(1, n.playerId);
        if (waiting.step()) out.replaced = std::to_string(waiting.integer(0));
    }
    // A submission that replaces another does not lengthen the queue, so the limit is skipped for
    // it. At a limit of 100 with 100 waiting, a newcomer is turned away while a player already in
    // the queue may still swap. A limit of 0 means none.
    if (n.maxQueued > 0 && out.replaced.empty()) {
        Statement count(db_, "SELECT COUNT(*) FROM submissions WHERE status = 'queued'");
        if (count.step() && count.integer(0) >= n.maxQueued) {
            out.outcome = Submitted::Outcome::QueueFull;
            return out;
        }
    }
    // A verifier may be playing the old submission already. Its verdict then changes nothing,
    // because finishLocked finds a status other than 'queued'.
    Statement replace(db_,
                      "UPDATE submissions SET status = 'replaced', reason = ?, recording = NULL "
                      "WHERE player_id = ? AND status = 'queued'");
    replace.bind(1, std::string(kReplacedReason)).bind(2, n.playerId).step();
    Statement add(db_,
                  "INSERT INTO submissions(player_id, statistic, value, recording, status) "
                  "VALUES(?, ?, ?, ?, 'queued')");
    add.bind(1, n.playerId).bind(2, n.statistic).bind(3, n.value).bind(4, n.recording).step();
    out.id = std::to_string(sqlite3_last_insert_rowid(db_));
    useTicket(out.id);
    return out;
}

// Counts the take, then loads the submission for a verifier. The caller holds mutex_ and must have
// no transaction open, since SQLite refuses to change the synchronous setting inside one.
VerifyJob SqliteStore::take(std::int64_t id, int takesBefore) {
    // Written before the verifier sees the submission, but without waiting for the disk: the
    // count must survive a crash of this process (the operating system still writes it), and
    // a power cut at worst forgets one take. Every verdict is still written with a full sync.
    exec("PRAGMA synchronous=NORMAL");
    try {
        Statement count(db_, "UPDATE submissions SET takes = takes + 1 WHERE id = ?");
        count.bind(1, id).step();
    } catch (...) {
        // Without this, a failed count would leave later verdicts committing without the full
        // sync.
        sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
        throw;
    }
    exec("PRAGMA synchronous=FULL");
    Statement row(db_,
                  "SELECT player_id, statistic, value, recording FROM submissions WHERE id = ?");
    row.bind(1, id);
    VerifyJob job;
    if (!row.step()) return job;
    job.id = std::to_string(id);
    job.playerId = row.text(0);
    job.statistic = row.text(1);
    job.value = row.integer(2);
    // The id grows with each submission, so it doubles as the order of arrival.
    job.seq = std::uint64_t(id);
    job.recording = row.text(3);
    job.takes = takesBefore + 1;
    // Starts the time that reclaim measures. After a restart this map is empty, so submissions
    // taken before it can be reclaimed at once.
    claimed_[id] = Clock::now();
    return job;
}

// Hands out a submission nobody has taken, waiting up to waitMs for one; with 0 it looks once.
// Submissions with a take behind them are left to reclaim.
std::optional<VerifyJob> SqliteStore::claim(const std::string& consumer, int waitMs) {
    // The steady clock: a wall clock set back or forward changes nothing of the wait.
    auto until = Clock::now() + std::chrono::milliseconds(waitMs);
    std::unique_lock lock(mutex_);
    for (;;) {
        // Checked before the queue, so a stop leaves waiting work where it is. waitsEnded_ is
        // checked after it, so ended waits still let the queue drain.
        if (claimsStopped_) return std::nullopt;
        // The oldest waiting submission that no verifier has taken yet.
        std::optional<std::int64_t> id;
        {
            Statement next(db_,
                           "SELECT id FROM submissions WHERE status = 'queued' AND takes = 0 "
                           "ORDER BY id LIMIT 1");
            if (next.step()) id = next.integer(0);
        }
        if (id) return take(*id, 0);
        // Only a new submission or a stop is worth another look; a spurious wake-up is not.
        if (waitsEnded_) return std::nullopt;
        // The lock has been held since the query, so a submission added after that look must raise
        // the counter past this value and end the wait.
        const std::uint64_t seen = enqueued_;
        if (!queued_.wait_until(lock, until,
                                [&] { return claimsStopped_ || waitsEnded_ || enqueued_ != seen; }))
            return std::nullopt;
    }
}

// Goes through the taken but unfinished submissions, oldest first, and returns the first whose
// verifier is out of time or unknown to this process. On the way it closes those that have used up
// their takes.
std::optional<VerifyJob> SqliteStore::reclaim(const std::string& consumer) {
    std::lock_guard lock(mutex_);
    if (claimsStopped_) return std::nullopt;
    struct Taken {
        std::int64_t id;
        int takes;
    };
    // Collected first, so that the query is finalized before the loop changes the same rows.
    std::vector<Taken> taken;
    {
        Statement rows(db_,
                       "SELECT id, takes FROM submissions WHERE status = 'queued' AND takes > 0 "
                       "ORDER BY id");
        while (rows.step()) taken.push_back({rows.integer(0), int(rows.integer(1))});
    }
    const auto now = Clock::now();
    for (const Taken& t : taken) {
        // Held by a verifier of this process that is still within its time.
        auto held = claimed_.find(t.id);
        if (held != claimed_.end() && now - held->second < reclaimAfter_) continue;
        // With a maximum of 3, a count of 1 or 2 is handed out again as take 2 or 3, and a count
        // of 3 is rejected.
        if (t.takes >= kMaxVerifierTakes) {
            // The id is enough here, since a rejection reads nothing else from the job.
            // finishLocked is called because mutex_ is already held.
            VerifyJob aside;
            aside.id = std::to_string(t.id);
            finishLocked(aside, false, kPutAsideReason);
            continue;
        }
        return take(t.id, t.takes);
    }
    return std::nullopt;
}

// Lets claim keep taking what is queued but no longer wait for more.
void SqliteStore::endWaits() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock, so a thread about to sleep in claim cannot miss it.
        waitsEnded_ = true;
    }
    queued_.notify_all();
}

// Ends handing out work, in claim and reclaim alike, even with submissions waiting. Verdicts for
// those already taken can still be written through finish.
void SqliteStore::stopClaims() {
    {
        std::lock_guard lock(mutex_);
        claimsStopped_ = true;
    }
    queued_.notify_all();
}

std::string SqliteStore::finish(const VerifyJob& job, bool verified, const std::string& reason) {
    std::lock_guard lock(mutex_);
    return finishLocked(job, verified, reason);
}

// Writes one verdict and returns the status that stands: 'accepted', 'rejected', 'unchanged', or
// whatever an earlier verdict or replacement left. Score and status change in one transaction, so
// neither is stored without the other. Needs mutex_ held and no transaction open.
std::string SqliteStore::finishLocked(const VerifyJob& job, bool verified,
                                      const std::string& reason) {
    std::int64_t id = std::stoll(job.id);
    std::string status = verified ? "accepted" : "rejected";
    exec("BEGIN IMMEDIATE");
    try {
        // A verdict already written stands: a verifier that comes back after its submission
        // was reclaimed, or put aside, changes nothing.
        std::string written;
        {
            Statement current(db_, "SELECT status FROM submissions WHERE id = ?");
            current.bind(1, id);
            if (current.step()) written = current.text(0);
        }
        if (!written.empty() && written != "queued") {
            // Nothing was written; this just ends the transaction.
            exec("COMMIT");
            claimed_.erase(id);
            return written;
        }
        if (verified) {
            // The best score may have risen since submit compared it, so it is compared again
            // here. Against a stored 80, a verified 95 replaces value and seq, while another 80
            // changes no row and becomes 'unchanged', keeping the earlier seq and its place among
            // ties.
            Statement up(db_,
                         "INSERT INTO scores(statistic, player_id, value, seq) VALUES(?, ?, ?, ?) "
                         "ON CONFLICT(statistic, player_id) DO UPDATE SET value = excluded.value, "
                         "seq = excluded.seq WHERE excluded.value > scores.value");
            up.bind(1, job.statistic).bind(2, job.playerId).bind(3, job.value).bind(4, id).step();
            if (sqlite3_changes(db_) == 0) status = "unchanged";
        }
        // The recording has done its work; only the verdict stays.
        Statement done(db_,
                       "UPDATE submissions SET status = ?, reason = ?, recording = NULL "
                       "WHERE id = ?");
        done.bind(1, status).bind(2, reason).bind(3, id).step();
        exec("COMMIT");
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    // Reached only after the commit. If writing failed, the entry stays and the row is still
    // queued, so reclaim can offer it again once its time is up.
    claimed_.erase(id);
    return status;
}

std::optional<Submission> SqliteStore::submission(const std::string& id) {
    std::lock_guard lock(mutex_);
    Statement find(db_,
                   "SELECT player_id, statistic, value, status, reason FROM submissions "
                   "WHERE id = ?");
    std::int64_t n = 0;
    // Text that does not start with a number, or a number too large for 64 bits, makes stoll
    // throw; to the caller that is simply an unknown submission.
    try {
        n = std::stoll(id);
    } catch (...) {
        return std::nullopt;
    }
    find.bind(1, n);
    if (!find.step()) return std::nullopt;
    return Submission{id, find.text(0), find.text(1), find.integer(2), find.text(3), find.text(4)};
}

std::int64_t SqliteStore::queued() {
    std::lock_guard lock(mutex_);
    // Counted on the index of queued submissions, not the table.
    Statement count(db_, "SELECT COUNT(*) FROM submissions WHERE status = 'queued'");
    return count.step() ? count.integer(0) : 0;
}

// Runs a trivial query and turns a store failure into false instead of letting it escape. It waits
// for mutex_ like the other calls, so a long operation delays the answer.
bool SqliteStore::healthy() {
    std::lock_guard lock(mutex_);
    try {
        Statement ping(db_, "SELECT 1");
        return ping.step();
    } catch (const StoreUnavailable&) {
        return false;
    }
}

}  // namespace qv::ranking
