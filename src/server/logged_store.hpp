#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "ranking/store.hpp"

namespace qv::server {

// A store that tells the operator why it fails. Requests only see 503 store_unavailable; the
// cause (a wrong password, Redis down, a replica that lags) goes to the log once, when it first
// appears, and again only after the store has worked in between, so an outage under load is a
// line, not a line per request. The first success after a failure says so.
class LoggedStore : public ranking::Store {
  public:
    using LogLine = std::function<void(const std::string&)>;
    LoggedStore(std::unique_ptr<ranking::Store> inner, LogLine log)
        : inner_(std::move(inner)), log_(std::move(log)) {}

    // Notes a failure met outside a call (at the start).
    void failed(const std::string& cause);

    ranking::Player signIn(const std::string& secretDigest, const std::string& previousId) override;
    std::optional<ranking::Player> player(const std::string& playerId) override;
    void setDisplayName(const std::string& playerId, const std::string& name) override;
    std::optional<std::int64_t> best(const std::string& statistic,
                                     const std::string& playerId) override;
    std::optional<std::int64_t> rank(const std::string& statistic,
                                     const std::string& playerId) override;
    ranking::BoardPage page(const std::string& statistic, std::int64_t start, int max) override;
    ranking::Submitted submit(const ranking::NewSubmission& s) override;
    std::string enqueue(const std::string& playerId, const std::string& statistic,
                        std::int64_t value, const std::string& recording) override;
    std::optional<ranking::VerifyJob> claim(const std::string& consumer, int waitMs) override;
    void stopClaims() override { inner_->stopClaims(); }
    std::optional<ranking::VerifyJob> reclaim(const std::string& consumer) override;
    std::string finish(const ranking::VerifyJob& job, bool verified,
                       const std::string& reason) override;
    std::optional<ranking::Submission> submission(const std::string& id) override;
    std::int64_t queued() override;
    bool healthy() override { return inner_->healthy(); }
    bool takesWrites() override { return inner_->takesWrites(); }

  private:
    template <typename Call>
    auto logged(Call&& call) -> decltype(call());
    void worked();

    std::unique_ptr<ranking::Store> inner_;
    LogLine log_;
    std::atomic<bool> failing_{false};
    std::mutex mutex_;  // guards lastCause_
    std::string lastCause_;
};

}  // namespace qv::server
