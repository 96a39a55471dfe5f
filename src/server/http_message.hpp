#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv::server {

// One request as the transport read it: a whole body (within the limit), the headers, and the
// address of the client (after any trusted load balancer).
struct HttpRequest {
    std::string method;  // as sent: "GET"
    std::string target;  // as sent: "/v1/leaderboard?statistic=High%20Score"
    std::string path;    // the target's path, percent-decoded
    std::multimap<std::string, std::string> query;
    std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
    std::string body;
    std::string client;
    // The first value of a header (the name in lower case), or empty.
    std::string header(std::string_view lowerName) const {
        for (const auto& [name, value] : headers)
            if (name == lowerName) return value;
        return {};
    }
};

struct HttpAnswer {
    int status = 200;
    std::string body;
    // A body held elsewhere (a page in memory), sent as it is instead of `body`.
    std::shared_ptr<const std::string> sharedBody;
    std::string contentType = "application/json";
    std::vector<std::pair<std::string, std::string>> headers;
    // What the answer is counted as in the metrics: the route, never the raw path.
    std::string_view route = "other";
    // Work for a worker once an answer given at once is on its way (a page in memory read
    // again before it ages out); it may wait on the store.
    std::function<void()> afterwards;
};

// What a server answers. Requests that may wait on the store go to worker threads; the rest
// (a page held in memory, a preflight, an error) are answered on the connection's own thread
// so they never queue behind the store.
class HttpHandler {
  public:
    virtual ~HttpHandler() = default;
    // The answer when it needs nothing that can block; otherwise nothing, and answer() runs
    // on a worker.
    virtual std::optional<HttpAnswer> answerAtOnce(const HttpRequest& request) = 0;
    virtual HttpAnswer answer(const HttpRequest& request) = 0;
    // An answer the transport gives itself (a request it cannot read, a body over the limit)
    // in the handler's own form, given its status and error code; `request` holds what could
    // be read of it (its headers, when they were).
    virtual HttpAnswer refusal(const HttpRequest& request, int status, const std::string& code,
                               const std::string& message) = 0;
};

}  // namespace qv::server
