#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "ranking/store.hpp"
#include "server/redis_change_feed.hpp"
#include "server/shared_reads.hpp"

struct redisContext;

namespace qv::server {

using ranking::BoardPage;
using ranking::NewSubmission;
using ranking::Player;
using ranking::Store;
using ranking::Submission;
using ranking::Submitted;
using ranking::VerifyJob;

// Redis: a sorted set per statistic (`ZADD GT`, `ZREVRANK`, `ZREVRANGE`), a hash per player,
// display names in one hash (held in memory here as well, refreshed when one changes),
// and the verification queue as a stream with the consumer group "verifiers", so verifiers on
// other machines can share it. Run Redis with `appendonly yes` and `appendfsync always`: every
// write here is on disk before Redis answers.
//
// Ties: a member's score is value × 2^32 + (2^32 − 1 − seq), where seq counts submissions
// (`INCR`) as they reach the service. Of two equal values the one reached first has the larger
// score and ranks higher, and `ZADD GT` keeps a player's earlier reach of an equal value. The
// whole number stays below 2^53, which a double holds exactly.
struct RedisAddress {
    std::string host;
    int port = 6379;
};

struct RedisOptions {
    // The Redis to use, or (with `sentinels` set) nothing: the Sentinels name the primary.
    RedisAddress server;
    // Sentinels watching the primary named `master`: each new connection asks them where the
    // primary is now, so the store follows a fail-over by itself.
    std::vector<RedisAddress> sentinels;
    std::string master;
    int db = 0;
    int reclaimAfterMs = 30000;
    std::string password;  // Redis's `requirepass`, sent with AUTH; empty for none
    // Replicas that must hold a write before it counts as done (WAIT). -1: 1 while the primary
    // has replicas connected (looked at again every second), else 0.
    int minReplicas = -1;
    int replicaWaitMs = 1000;
    // A store only read from (the replica that serves pages): it need not be the primary.
    bool readOnly = false;
    // Called when a new connection finds the primary at another address than the one before
    // (a fail-over the Sentinels made), once per move; on the connecting thread.
    std::function<void()> primaryMoved = {};
};

// Why a Redis must not be used, or nothing: one whose `maxmemory-policy` may evict keys would
// drop boards, players and the submission counter when memory runs short. Reads the INFO text
// of its "memory" section.
std::optional<std::string> evictionProblem(const std::string& info);

class RedisStore : public Store {
  public:
    // A store that connects on first use and again after every failure.
    explicit RedisStore(RedisOptions options);
    RedisStore(std::string host, int port, int db, int reclaimAfterMs, std::string password = {});
    ~RedisStore() override;

    // Connects once: the reason a reachable Redis is refused (it may evict), or nothing when
    // it is fit or cannot be reached now (`unreachable` then holds the cause).
    std::optional<std::string> refusal(std::string& unreachable);

    Player signIn(const std::string& secretDigest, const std::string& previousId) override;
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
    // An entry left pending longer than the reclaim time; one delivered kMaxVerifierTakes
    // times already is put aside.
    std::optional<VerifyJob> reclaim(const std::string& consumer) override;
    std::string finish(const VerifyJob& job, bool verified, const std::string& reason) override;
    std::optional<Submission> submission(const std::string& id) override;
    // The stream's length: a verdict takes its entry off (XDEL), a claim leaves it on.
    std::int64_t queued() override;
    bool healthy() override;
    bool takesWrites() override;

    class Connection;

  private:
    std::unique_ptr<Connection> acquire();
    // To the primary: the first of primaries() that is the primary.
    std::unique_ptr<Connection> connect();
    std::unique_ptr<Connection> connectTo(const RedisAddress& at);
    // Remembers where a new connection found the primary, and tells when that moved.
    void notePrimary(const RedisAddress& at);
    // Where the primary may be now: the fixed address, or each address the Sentinels name, in
    // their order.
    std::vector<RedisAddress> primaries();
    // How many replicas a write on `c` waits for.
    int replicasNeeded(Connection& c);
    // Waits until the replicas a write needs hold everything written on `c` so far; throws
    // StoreUnavailable when they do not within the wait (the write may be lost in a fail-over,
    // so it is not answered as done).
    void replicate(Connection& c);
    // Rejects the submission of a stream entry with kPutAsideReason and takes it off the stream.
    void putAside(const std::string& entryId);
    void release(std::unique_ptr<Connection> c);
    std::optional<VerifyJob> claimOn(Connection& c, const std::string& consumer, int waitMs);
    // A claim notes its connection's socket while it may block, so that stopClaims() can end
    // it. False: the claims are stopped (at the start: none may begin; at the end: this one's
    // socket may have been shut, and the connection is marked broken).
    bool beginClaim(Connection& c);
    bool endClaim(Connection& c);
    // Brings the names held here up to `version` (qv:names:version as a page read it): all of
    // them the first time, then those changed since.
    void refreshNames(Connection& c, std::int64_t version);
    // One page as Redis has it now.
    BoardPage readPage(const std::string& statistic, std::int64_t start, int max);
    // Concurrent readers of one page share one ZREVRANGE of it, never one sent before they came.
    SharedReads<std::tuple<std::string, std::int64_t, int>, BoardPage> pageReads_;
    RedisOptions options_;
    // Every player's display name, held here so a page costs Redis one ZREVRANGE and no
    // HMGET of its names. A few tens of bytes a named player.
    // Boards' totals are held too, while Redis reports no change to them (RedisChangeFeed).
    std::shared_mutex namesMutex_;  // guards the six below
    std::unordered_map<std::string, std::string> names_;
    std::int64_t namesVersion_ = 0;
    std::uint64_t namesGeneration_ = 0;  // of the connection they were read on
    bool namesLoaded_ = false;
    RedisChangeFeed::Mark namesMark_;
    std::unordered_map<std::string, std::pair<std::int64_t, RedisChangeFeed::Mark>> totals_;
    // Started with the first page; one thread and two connections.
    RedisChangeFeed& feed();
    redisContext* openForFeed();
    std::once_flag feedStarted_;
    std::unique_ptr<RedisChangeFeed> feed_;
    // Replicas connected to the primary when last looked at, and when that was (steady clock,
    // ms; 0: never).
    std::atomic<int> replicasConnected_{0};
    std::atomic<std::int64_t> replicasLookedAtMs_{0};
    std::mutex mutex_;  // guards the members below
    // Counts failures: a connection made before the latest one is dropped, not reused (a
    // fail-over or restart usually breaks them all).
    std::uint64_t generation_ = 0;
    // Where the last connection made found the primary (empty host: none made yet).
    RedisAddress primaryAt_{"", 0};
    std::vector<std::unique_ptr<Connection>> idle_;
    std::set<int> claiming_;
    bool claimsStopped_ = false;
};

}  // namespace qv::server
