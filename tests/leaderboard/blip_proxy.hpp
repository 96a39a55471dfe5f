#pragma once
// A loopback proxy in front of the leaderboard service that answers some requests itself, as a
// service that blips would: a rule fails the first requests of a method and path with a status
// of its own (and a Retry-After), and a score may be changed on its way. Every other request
// goes to the service and back as it came.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace qv::online {

class BlipProxy {
  public:
    struct Rule {
        std::string method, path;  // the path's start: "/v1/sign-in", "/v1/submissions/"
        int failures = 1;          // how many requests it fails before it lets them through
        int status = 503;
        std::string retryAfter;  // none when empty
    };
    BlipProxy(int servicePort, std::vector<Rule> rules);
    ~BlipProxy();
    BlipProxy(const BlipProxy&) = delete;
    BlipProxy& operator=(const BlipProxy&) = delete;

    std::string url() const;
    // Requests of `method` whose path starts with `path` that reached the proxy, failed or not.
    int seen(const std::string& method, const std::string& path) const;
    // Changes each statistic update's body before the service reads it.
    void rewriteScores(std::function<void(nlohmann::json&)> rewrite);

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace qv::online
