#pragma once
#include <string>
#include <vector>

#include "server/cors.hpp"
#include "server/http_message.hpp"
#include "server/leaderboard_service.hpp"

namespace qv::server {

class Metrics;

// The service's requests on HTTP: which method and path reach which call of the service, the
// JSON answers and their errors, store failures as 503, and the CORS headers an allowed page's
// browser needs. Pages held in memory, preflights, the liveness check and every refusal are
// answered at once; whatever may touch the store runs on a worker.
class ServiceRoutes : public HttpHandler {
  public:
    ServiceRoutes(LeaderboardService& service, CorsPolicy cors, Metrics* metrics = nullptr);
    // The labels the metrics count requests under.
    static std::vector<std::string> routeNames();

    std::optional<HttpAnswer> answerAtOnce(const HttpRequest& request) override;
    HttpAnswer answer(const HttpRequest& request) override;
    HttpAnswer refusal(const HttpRequest& request, int status, const std::string& code,
                       const std::string& message) override;

  private:
    enum class Route {
        SignIn,
        Games,
        Statistics,
        Leaderboard,
        DisplayName,
        Submission,
        Health,
        Live,
        Preflight,
        NotFound,
        UnknownMethod,
    };
    static Route routeOf(const HttpRequest& request);
    HttpAnswer finish(const HttpRequest& request, Route route, const ApiAnswer& answer) const;
    ApiAnswer call(Route route, const HttpRequest& request);

    LeaderboardService& service_;
    CorsPolicy cors_;
    Metrics* metrics_;
};

}  // namespace qv::server
