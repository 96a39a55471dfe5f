#pragma once
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "server/client_address.hpp"
#include "server/cors.hpp"
#include "server/http_message.hpp"
#include "server/leaderboard_service.hpp"

namespace qv::server {

class Metrics;

struct HttpOptions {
    std::string host = "127.0.0.1";
    int port = 8080;  // 0 picks a free port
    // Workers for requests that may wait on the store; a connection holds none while it waits
    // for its client.
    int threads = 64;
    // Threads reading and writing connections (0: one per core the process may run on, at most 8).
    int ioThreads = 0;
    bool logRequests = true;
    // The web pages a browser may let call the service (none by default).
    CorsPolicy cors;
    // Load balancers whose X-Forwarded-For names the client; they may hold any number of
    // connections.
    TrustedProxies trustedProxies;
    std::size_t maxConnectionsPerAddress = 256;  // 0: no bound
    std::size_t maxConnections = 0;              // 0: what the open-files limit leaves room for
    // A request's headers must arrive within this of its first byte, its body within
    // bodyTimeout after them; a kept-alive connection may wait idleTimeout for its next
    // request, an answer writeTimeout to be taken.
    std::chrono::milliseconds headerTimeout{10000};
    std::chrono::milliseconds bodyTimeout{30000};
    std::chrono::milliseconds idleTimeout{60000};
    std::chrono::milliseconds writeTimeout{30000};
    Metrics* metrics = nullptr;  // counts every answer when set
};

// An HTTP/1.1 server on Boost.Beast: event-driven (connections cost no thread while they wait),
// keep-alive and pipelined requests answered in order, bodies of at most 1 MiB however they
// are framed (Content-Length or chunked), deadlines for headers, bodies and idle connections,
// a bound on connections per address and in all, the system's longest listen backlog, and one
// info line per request with its latency.
class HttpServer {
  public:
    using LogLine = std::function<void(const std::string&)>;
    // The leaderboard service's routes.
    HttpServer(LeaderboardService& service, HttpOptions options, LogLine log);
    // Any other handler (the metrics listener); it must outlive the server.
    HttpServer(HttpHandler& handler, HttpOptions options, LogLine log);
    ~HttpServer();
    // Binds the address; false (with the reason logged) when it cannot.
    bool bind();
    int port() const { return port_; }
    // Serves until stop() is called from another thread or a signal handler's thread.
    void serve();
    void stop();
    // Connections open now.
    std::size_t connections() const;

    // The server's state; its connections, in the source file, share it.
    struct Impl;

  private:
    std::unique_ptr<HttpHandler> ownHandler_;
    std::unique_ptr<Impl> impl_;
    int port_ = 0;
};

inline constexpr std::size_t kMaxBodyBytes = 1 << 20;

}  // namespace qv::server
