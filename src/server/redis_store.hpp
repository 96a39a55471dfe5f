#pragma once
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "ranking/store.hpp"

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
// and the verification queue as a stream with the consumer group "verifiers", so verifiers on
// other machines can share it. Run Redis with `appendonly yes` and `appendfsync always`: every
// write here is on disk before Redis answers.
//
// Ties: a member's score is value × 2^32 + (2^32 − 1 − seq), where seq counts submissions
// (`INCR`) as they reach the service. Of two equal values the one reached first has the larger
// score and ranks higher, and `ZADD GT` keeps a player's earlier reach of an equal value. The
// whole number stays below 2^53, which a double holds exactly.
class RedisStore : public Store {
  public:
    // A store that connects on first use and again after every failure.
    RedisStore(std::string host, int port, int db, int reclaimAfterMs, std::string password = {});
    ~RedisStore() override;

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
    bool healthy() override;

    class Connection;

  private:
    std::unique_ptr<Connection> acquire();
    // Rejects the submission of a stream entry with kPutAsideReason and takes it off the stream.
    void putAside(const std::string& entryId);
    void release(std::unique_ptr<Connection> c);
    std::optional<VerifyJob> claimOn(Connection& c, const std::string& consumer, int waitMs);
    // A claim notes its connection's socket while it may block, so that stopClaims() can end
    // it. False: the claims are stopped (at the start: none may begin; at the end: this one's
    // socket may have been shut, and the connection is marked broken).
    bool beginClaim(Connection& c);
    bool endClaim(Connection& c);
    std::string host_, password_;
    int port_, db_, reclaimAfterMs_;
    std::mutex mutex_;  // guards the members below
    std::vector<std::unique_ptr<Connection>> idle_;
    std::set<int> claiming_;
    bool claimsStopped_ = false;
};

}  // namespace qv::server
