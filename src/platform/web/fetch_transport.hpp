#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/backend_transport.hpp"

namespace qv::web {

struct FetchTransportSettings {
    std::string baseUrl;  // "https://leaderboard.example.org" or "http://127.0.0.1:8080"
    // Every request gives up after this long.
    double timeoutSeconds = 10;
};

// The leaderboard service over the browser's fetch, with JSON bodies: the page's counterpart
// of the desktop's libcurl transport. A request goes out at once; the browser's answer (or its
// network error, or the time-out) is kept until the next poll, so it reaches the game at the
// start of a later frame like every other answer, and a recording holds it in that frame. It
// keeps the session token of the last sign-in in memory and sends it with every later request;
// a score or name sent before any sign-in is answered "unreachable" without a request, and when
// the service says the session ended it signs in again by itself with the same custom id.
class FetchTransport : public BackendTransport {
  public:
    explicit FetchTransport(FetchTransportSettings settings);
    ~FetchTransport() override;
    FetchTransport(const FetchTransport&) = delete;
    FetchTransport& operator=(const FetchTransport&) = delete;

    void send(BackendRequest request) override;
    void poll(std::vector<BackendAnswer>& answers) override;
    std::size_t inFlight() const override;
    bool service() const override { return true; }

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace qv::web
