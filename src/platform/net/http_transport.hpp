#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/backend_transport.hpp"

namespace qv {

struct HttpTransportSettings {
    std::string baseUrl;  // "https://leaderboard.example.org" or "http://127.0.0.1:8080"
    // Every request gives up after this long, connecting included.
    double timeoutSeconds = 10;
    double connectTimeoutSeconds = 5;
};

// The leaderboard service over HTTP with JSON bodies. Transfers run in libcurl's multi
// interface, driven by poll() from the frame loop: nothing blocks a frame, and no thread of our
// own is started. It keeps the session token of the last sign-in and sends it with every later
// request; a score or name sent before any sign-in is answered "unreachable" without a request,
// so it can wait for the sign-in instead of being refused. When the service says the session
// ended, the transport signs in again by itself with the same custom id.
class HttpTransport : public BackendTransport {
  public:
    explicit HttpTransport(HttpTransportSettings settings);
    ~HttpTransport() override;
    HttpTransport(const HttpTransport&) = delete;
    HttpTransport& operator=(const HttpTransport&) = delete;

    void send(BackendRequest request) override;
    void poll(std::vector<BackendAnswer>& answers) override;
    std::size_t inFlight() const override;
    void wait(double seconds) override;
    bool service() const override { return true; }

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace qv
