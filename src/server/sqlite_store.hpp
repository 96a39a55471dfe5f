#pragma once
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>

#include "server/store.hpp"

struct sqlite3;

namespace qv::server {

// One SQLite file in WAL mode with full synchronous commits: for one machine, and the game's
// embedded offline default. Ties are ordered by a second column, the submission's number.
// The queue is the table of submissions whose status is still "queued"; it lives in the same
// file and the same transactions as the scores, so it is exactly as durable.
class SqliteStore : public Store {
  public:
    static std::unique_ptr<SqliteStore> open(const std::filesystem::path& file, std::string& error);
    ~SqliteStore() override;

    Player signIn(const std::string& customId) override;
    std::optional<Player> player(const std::string& playerId) override;
    void setDisplayName(const std::string& playerId, const std::string& name) override;
    std::optional<std::int64_t> best(const std::string& statistic,
                                     const std::string& playerId) override;
    std::optional<std::int64_t> rank(const std::string& statistic,
                                     const std::string& playerId) override;
    BoardPage page(const std::string& statistic, std::int64_t start, int max) override;
    std::string enqueue(const std::string& playerId, const std::string& statistic,
                        std::int64_t value, const std::string& recording) override;
    std::optional<VerifyJob> claim(const std::string& consumer, int waitMs) override;
    void stopClaims() override;
    std::string finish(const VerifyJob& job, bool verified, const std::string& reason) override;
    std::optional<Submission> submission(const std::string& id) override;
    bool healthy() override;

  private:
    explicit SqliteStore(sqlite3* db) : db_(db) {}
    void exec(const char* sql);
    sqlite3* db_;
    std::mutex mutex_;
    // Woken by every enqueue and by stopClaims(); both change what it waits on under mutex_.
    std::condition_variable queued_;
    std::uint64_t enqueued_ = 0;
    bool claimsStopped_ = false;
    std::set<std::int64_t> claimed_;  // submissions a verifier of this process is working on
};

}  // namespace qv::server
