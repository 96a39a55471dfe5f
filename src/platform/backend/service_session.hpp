#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "platform/backend/service_wire.hpp"

namespace qv {

// The player's session with the leaderboard service as a transport over the network keeps it,
// the desktop's and the page's alike: the token of the last sign-in, sent with each request,
// and a sign-in of the transport's own with the same secret when the service says the session
// ended, so the best that got "session ended" goes through when the outbox sends it next. A
// renewal that did not get through (the service was down then) is tried again by the next
// request that needs the player.
class ServiceSession {
  public:
    // Before a request goes out. One that needs a signed-in player while there is none is
    // answered here, "unreachable" (the game sends it again later), and must not go out.
    std::optional<BackendAnswer> holdBack(const BackendRequest& request, const WireRequest& wire,
                                          std::string_view service);
    // The service's answer to a request that reached it, a renewal's included.
    BackendAnswer answer(const BackendRequest& request, long status, const std::string& body,
                         const std::string& where);
    // The sign-in to send now on the transport's own, when one is due: at most one is on its
    // way at a time, and its answer goes to no one.
    std::optional<BackendRequest> renewalToSend();
    // The renewal sent got its answer, or none.
    void renewalEnded() { renewing_ = false; }

    const std::string& token() const { return token_; }

  private:
    void renewalDue() {
        if (!renewing_ && !signIn_.text.empty()) due_ = true;
    }

    std::string token_;
    // The last sign-in the game asked for: a session that ends is renewed with it.
    BackendRequest signIn_;
    bool hadSession_ = false;  // a sign-in got a token once
    bool due_ = false;
    bool renewing_ = false;
};

}  // namespace qv
