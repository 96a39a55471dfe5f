#pragma once
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "server/rate_limiter.hpp"
#include "server/session_token.hpp"
#include "server/store.hpp"

namespace qv::server {

// An answer of the service: an HTTP status and a JSON body. Errors carry
// {"error": CODE, "message": TEXT}, one code for each way a request can fail.
struct ApiAnswer {
    int status = 200;
    nlohmann::json body;
};

struct ServiceLimits {
    double requestsPerSecond = 20;  // per player and per address; 0 is no limit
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

  private:
    struct Caller;
    Store& store_;
    TokenSigner signer_;
    RateLimiter byPlayer_, byAddress_;
};

// The one statistic the game writes.
inline constexpr const char* kHighScore = "High Score";

ApiAnswer errorAnswer(int status, const std::string& code, const std::string& message);

}  // namespace qv::server
