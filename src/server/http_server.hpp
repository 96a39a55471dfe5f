#pragma once
#include <functional>
#include <memory>
#include <string>

#include "server/cors.hpp"
#include "server/leaderboard_service.hpp"

namespace qv::server {

struct HttpOptions {
    std::string host = "127.0.0.1";
    int port = 8080;  // 0 picks a free port
    int threads = 64;
    bool logRequests = true;
    // The web pages a browser may let call the service (none by default).
    CorsPolicy cors;
};

// The service's HTTP surface on cpp-httplib: JSON bodies of at most 1 MiB, one info line per
// request with its latency, store failures as 503. Pages of the allowed origins get the CORS
// headers a browser needs to let them read the answers, and their preflights are answered.
class HttpServer {
  public:
    using LogLine = std::function<void(const std::string&)>;
    HttpServer(LeaderboardService& service, HttpOptions options, LogLine log);
    ~HttpServer();
    // Binds the address; false (with the reason logged) when it cannot.
    bool bind();
    int port() const { return port_; }
    // Serves until stop() is called from another thread or a signal handler's thread.
    void serve();
    void stop();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int port_ = 0;
};

inline constexpr std::size_t kMaxBodyBytes = 1 << 20;

}  // namespace qv::server
