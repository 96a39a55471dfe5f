#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::server {

// Which web pages may call the service from a browser (the game's page on its own site): the
// exact origins listed, nothing else. None by default, so a browser lets no page read the
// service's answers until it is told which ones may. There is no wildcard: the requests carry a
// player's token.
class CorsPolicy {
  public:
    CorsPolicy() = default;
    // Each origin as a browser sends it, "https://game.example.org" or "http://127.0.0.1:8000":
    // http or https, a host, a port only when it is not the scheme's own, nothing after it.
    // The error names the first one that is not.
    static std::optional<std::string> check(const std::vector<std::string>& origins);
    explicit CorsPolicy(std::vector<std::string> origins) : origins_(std::move(origins)) {}

    bool any() const { return !origins_.empty(); }
    // Whether a request with this Origin header may read the answer.
    bool allows(std::string_view origin) const;

    // What a browser's preflight may ask for: the methods and headers the game sends.
    static constexpr const char* kMethods = "GET, POST, PUT";
    static constexpr const char* kHeaders = "Authorization, Content-Type";
    // How long a browser may keep a preflight's answer.
    static constexpr const char* kMaxAgeSeconds = "600";

  private:
    std::vector<std::string> origins_;
};

}  // namespace qv::server
