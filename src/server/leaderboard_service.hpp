#pragma once
#include <chrono>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>

#include "server/rate_limiter.hpp"
#include "server/session_token.hpp"
#include "server/store.hpp"

namespace qv::server {

// An answer of the service: an HTTP status and a JSON body. Errors carry
// {"error": CODE, "message": TEXT}, one code for each way a request can fail.
struct ApiAnswer {
    ApiAnswer(int status = 200, nlohmann::json body = {}, std::string text = {})
        : status(status), body(std::move(body)), text(std::move(text)) {}
    int status;
    nlohmann::json body;
    std::string text;  // the body already written out, when it came from the page cache
};

struct ServiceLimits {
    double requestsPerSecond = 20;  // per player and per address; 0 is no limit
    // How long a leaderboard page may be served from memory before it is read again; 0 reads
    // the store for every request.
    int pageCacheMs = 0;
};

// The leaderboard service without its transport: the HTTP server calls it, and the game can
// call it directly when it embeds the service. Every request is checked whole before anything
// changes: a refused request changes nothing.
class LeaderboardService {
  public:
    LeaderboardService(Store& store, TokenSigner signer, ServiceLimits limits);

    // `authorization` is the Authorization header's value ("Bearer TOKEN") or empty.
    ApiAnswer signIn(const std::string& body, const std::string& address);
    ApiAnswer updateStatistic(const std::string& authorization, const std::string& body,
                              const std::string& address);
    ApiAnswer leaderboard(const std::string& authorization,
                          const std::multimap<std::string, std::string>& query,
                          const std::string& address);
    ApiAnswer setDisplayName(const std::string& authorization, const std::string& body,
                             const std::string& address);
    ApiAnswer submission(const std::string& authorization, const std::string& id,
                         const std::string& address);
    ApiAnswer health();
    // Leaderboard pages come from this store instead (a Redis replica); everything else, and
    // the player's own records, from the primary.
    void setPageStore(Store& replica) { pageStore_ = &replica; }

  private:
    struct Caller;
    Store& store_;
    Store* pageStore_;
    TokenSigner signer_;
    RateLimiter byPlayer_, byAddress_;
    int pageCacheMs_;
    struct CachedPage {
        std::chrono::steady_clock::time_point at;
        std::string text;
    };
    std::mutex cacheMutex_;
    std::unordered_map<std::string, CachedPage> pages_;
};

// The one statistic the game writes.
inline constexpr const char* kHighScore = "High Score";

ApiAnswer errorAnswer(int status, const std::string& code, const std::string& message);

}  // namespace qv::server
