#pragma once
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

#include "ranking/store.hpp"

struct sqlite3;

namespace qv::ranking {

// One SQLite file in WAL mode with full synchronous commits: for one machine, and the game's
// own leaderboard. Ties are ordered by a second column, the submission's number.
// The queue is the table of submissions whose status is still "queued"; it lives in the same
// file and the same transactions as the scores, so it is exactly as durable. Each submission
// counts how often a verifier took it (`takes`), written before it is handed out: one that a
// verifier of an earlier run of the process took and never finished (the process crashed on
// it) is found by `reclaim`, and so is one a verifier of this process has held for longer than
// `reclaimAfterMs` (it hangs).
class SqliteStore : public Store {
  public:
    // `exclusive`: the file is this process's alone while the store is open; a second open
    // anywhere else with `exclusive` fails. Two servers on one file would each take the
    // other's submissions in hand as left behind by a crash and verify them again.
    static std::unique_ptr<SqliteStore> open(const std::filesystem::path& file, std::string& error,
                                             int reclaimAfterMs = 30000, bool exclusive = false);
    ~SqliteStore() override;

    Player signIn(const std::string& secretDigest, const std::string& previousId) override;
    // The player of an install on the game's own leaderboard, where nothing comes from outside
    // the game: its public id is enough (a new one makes a new player).
    Player localPlayer(const std::string& installId);
    std::optional<Player> player(const std::string& playerId) override;
    void setDisplayName(const std::string& playerId, const std::string& name) override;
    std::optional<std::int64_t> best(const std::string& statistic,
                                     const std::string& playerId) override;
    std::optional<std::int64_t> rank(const std::string& statistic,
                                     const std::string& playerId) override;
    BoardPage page(const std::string& statistic, std::int64_t start, int max) override;
    Submitted submit(const NewSubmission& s) override;
    std::string enqueue(const std::string& playerId, const std::string& statistic,
                        std::int64_t value, const std::string& recording) override;
    std::optional<VerifyJob> claim(const std::string& consumer, int waitMs) override;
    void stopClaims() override;
    // From now on a claim waits for nothing: one waiting ends with nothing, and later ones
    // still hand out what is queued but return at once when nothing is. For an owner that
    // wants one last look at the queue before it closes (a stop ends the claims altogether).
    void endWaits();
    std::optional<VerifyJob> reclaim(const std::string& consumer) override;
    std::string finish(const VerifyJob& job, bool verified, const std::string& reason) override;
    std::optional<Submission> submission(const std::string& id) override;
    std::int64_t queued() override;
    bool healthy() override;

  private:
    using Clock = std::chrono::steady_clock;
    SqliteStore(sqlite3* db, int reclaimAfterMs) : db_(db), reclaimAfter_(reclaimAfterMs) {}
    void exec(const char* sql);
    void addTakesColumn();
    void addSecretColumn();
    Submitted submitLocked(const NewSubmission& s);
    // Counts one more take of submission `id` and notes it as held by a verifier here.
    VerifyJob take(std::int64_t id, int takesBefore);
    std::string finishLocked(const VerifyJob& job, bool verified, const std::string& reason);
    sqlite3* db_;
    // Holds the file's flock for an exclusive store (-1: none). Closed only after SQLite has
    // let go of the file: closing any descriptor of it would drop SQLite's own locks.
    int lockFd_ = -1;
    std::chrono::milliseconds reclaimAfter_;
    std::mutex mutex_;
    // Woken by every enqueue and by stopClaims(); both change what it waits on under mutex_.
    std::condition_variable queued_;
    std::uint64_t enqueued_ = 0;
    bool claimsStopped_ = false;
    bool waitsEnded_ = false;
    // Submissions a verifier of this process is working on, and since when.
    std::map<std::int64_t, Clock::time_point> claimed_;
};

}  // namespace qv::ranking
