#include "server/service_routes.hpp"

#include <algorithm>
#include <cctype>

#include "server/metrics.hpp"

namespace qv::server {

namespace {

constexpr const char* kLabels[] = {"/v1/sign-in",
                                   "/v1/games",
                                   "/v1/statistics",
                                   "/v1/leaderboard",
                                   "/v1/display-name",
                                   "/v1/submissions/ID",
                                   "/health",
                                   "/health/live",
                                   "preflight",
                                   "other",
                                   "other"};

bool isDigits(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The media type of a Content-Type header, in lower case, without its parameters.
std::string mediaType(std::string value) {
    value = value.substr(0, value.find(';'));
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.pop_back();
    std::transform(value.begin(), value.end(), value.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return value;
}

// Methods that HTTP has, which get "not found" on a path that does not take them; anything
// else is not a request the service can read.
bool knownMethod(const std::string& m) {
    for (const char* known :
         {"GET", "HEAD", "POST", "PUT", "DELETE", "OPTIONS", "PATCH", "TRACE", "CONNECT"})
        if (m == known) return true;
    return false;
}

}  // namespace

ServiceRoutes::ServiceRoutes(LeaderboardService& service, CorsPolicy cors, Metrics* metrics)
    : service_(service), cors_(std::move(cors)), metrics_(metrics) {}

std::vector<std::string> ServiceRoutes::routeNames() {
    return {std::begin(kLabels), std::end(kLabels) - 2};
}

ServiceRoutes::Route ServiceRoutes::routeOf(const HttpRequest& r) {
    const std::string& m = r.method;
    const std::string& p = r.path;
    bool get = m == "GET" || m == "HEAD";
    if (m == "OPTIONS") return Route::Preflight;
    if (m == "POST" && p == "/v1/sign-in") return Route::SignIn;
    if (m == "POST" && p == "/v1/games") return Route::Games;
    if (m == "POST" && p == "/v1/statistics") return Route::Statistics;
    if (get && p == "/v1/leaderboard") return Route::Leaderboard;
    if (m == "PUT" && p == "/v1/display-name") return Route::DisplayName;
    const std::string submissions = "/v1/submissions/";
    if (get && p.rfind(submissions, 0) == 0 &&
        isDigits(std::string_view(p).substr(submissions.size())))
        return Route::Submission;
    // The plain check stays what a load balancer has always asked; it means ready.
    if (get && (p == "/health" || p == "/health/ready")) return Route::Health;
    if (get && p == "/health/live") return Route::Live;
    return knownMethod(m) ? Route::NotFound : Route::UnknownMethod;
}

HttpAnswer ServiceRoutes::finish(const HttpRequest& request, Route route,
                                 const ApiAnswer& a) const {
    HttpAnswer out;
    out.status = a.status;
    if (a.text)
        out.sharedBody = a.text;
    else
        out.body = a.body.dump();
    out.route = kLabels[int(route)];
    // Busy (a full queue, a store away) or too many requests: the limits count by the second.
    if (a.status == 503 || a.status == 429) out.headers.emplace_back("Retry-After", "1");
    // Every answer, errors too (a page must be able to read why it was refused): an allowed
    // page's origin may read it; other pages get no CORS header, so their browser keeps the
    // answer from them. With origins allowed the answer depends on the Origin header, which
    // caches between are told.
    if (cors_.any()) {
        out.headers.emplace_back("Vary", "Origin");
        std::string origin = request.header("origin");
        if (cors_.allows(origin)) {
            out.headers.emplace_back("Access-Control-Allow-Origin", origin);
            // A page may read only the headers named here: the game waits as long as it says.
            out.headers.emplace_back("Access-Control-Expose-Headers", "Retry-After");
        }
    }
    return out;
}

std::optional<HttpAnswer> ServiceRoutes::answerAtOnce(const HttpRequest& request) {
    Route route = routeOf(request);
    switch (route) {
        case Route::Preflight: {
            // A browser asks before it sends a page's request with a token or a JSON body. The
            // answer says which methods and headers may follow; the origin itself is allowed
            // (or not) as for every answer.
            HttpAnswer a = finish(request, route, ApiAnswer(204));
            a.body.clear();
            a.contentType.clear();
            a.headers.emplace_back("Allow", "GET, POST, PUT, OPTIONS");
            if (cors_.allows(request.header("origin"))) {
                a.headers.emplace_back("Access-Control-Allow-Methods", CorsPolicy::kMethods);
                a.headers.emplace_back("Access-Control-Allow-Headers", CorsPolicy::kHeaders);
                a.headers.emplace_back("Access-Control-Max-Age", CorsPolicy::kMaxAgeSeconds);
            }
            return a;
        }
        case Route::Live:
            return finish(request, route, ApiAnswer(200, {{"status", "ok"}}));
        case Route::NotFound:
            return finish(request, route, errorAnswer(404, "not_found", "no such request"));
        case Route::UnknownMethod:
            return finish(request, route,
                          errorAnswer(400, "bad_request", "the request cannot be read"));
        case Route::Leaderboard: {
            std::function<void()> refresh;
            if (auto page = service_.leaderboardFromMemory(
                    request.header("authorization"), request.query, request.client, &refresh)) {
                HttpAnswer a = finish(request, route, *page);
                a.afterwards = std::move(refresh);
                return a;
            }
            return std::nullopt;
        }
        default:
            break;
    }
    // Bodies here are JSON and must say so; a form is a page posting to the wrong place.
    if (request.method == "POST" || request.method == "PUT") {
        std::string type = mediaType(request.header("content-type"));
        if (type == "application/x-www-form-urlencoded" || type == "multipart/form-data")
            return finish(request, route,
                          errorAnswer(415, "not_json", "send the body as application/json"));
    }
    return std::nullopt;
}

ApiAnswer ServiceRoutes::call(Route route, const HttpRequest& r) {
    const std::string& address = r.client;
    switch (route) {
        case Route::SignIn:
            return service_.signIn(r.body, address);
        case Route::Games:
            return service_.newGame(r.header("authorization"), r.body, address);
        case Route::Statistics:
            return service_.updateStatistic(r.header("authorization"), r.body, address);
        case Route::Leaderboard:
            return service_.leaderboard(r.header("authorization"), r.query, address);
        case Route::DisplayName:
            return service_.setDisplayName(r.header("authorization"), r.body, address);
        case Route::Submission:
            return service_.submission(r.header("authorization"),
                                       r.path.substr(std::string("/v1/submissions/").size()),
                                       address);
        case Route::Health:
            return service_.health();
        default:
            return errorAnswer(404, "not_found", "no such request");
    }
}

HttpAnswer ServiceRoutes::answer(const HttpRequest& request) {
    Route route = routeOf(request);
    // A store that fails becomes 503 and nothing else happens.
    try {
        return finish(request, route, call(route, request));
    } catch (const ranking::StoreUnavailable&) {
        if (metrics_) metrics_->storeError("request");
        return finish(request, route,
                      errorAnswer(503, "store_unavailable",
                                  "the score store is not reachable; try again shortly"));
    }
}

HttpAnswer ServiceRoutes::refusal(const HttpRequest& request, int status, const std::string& code,
                                  const std::string& message) {
    // Counted under the route it was meant for, when its request line could be read.
    Route route = request.method.empty() ? Route::NotFound : routeOf(request);
    return finish(request, route, errorAnswer(status, code, message));
}

}  // namespace qv::server
