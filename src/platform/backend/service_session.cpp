#include "platform/backend/service_session.hpp"

namespace qv {

std::optional<BackendAnswer> ServiceSession::holdBack(const BackendRequest& request,
                                                      const WireRequest& wire,
                                                      std::string_view service) {
    if (request.call == BackendRequest::Call::SignIn) signIn_ = request;
    // A score or a name before any sign-in would only be refused: it waits for the sign-in.
    if (!wire.needsPlayer || !token_.empty()) return std::nullopt;
    // Signed in before, but the renewal after the session ended did not get through: it is
    // tried again now, so the next try finds a session.
    if (hadSession_) renewalDue();
    return unreachableAnswer(request.id, "not signed in to " + std::string(service) + " yet");
}

BackendAnswer ServiceSession::answer(const BackendRequest& request, long status,
                                     const std::string& body, const std::string& where) {
    BackendAnswer a = wireAnswer(request, status, body, where, token_);
    if (request.call == BackendRequest::Call::SignIn) {
        if (a.ok) hadSession_ = true;
    } else if (status == 401) {
        // The session ended (a token past its time, or one the service no longer knows).
        renewalDue();
    }
    return a;
}

std::optional<BackendRequest> ServiceSession::renewalToSend() {
    if (!due_) return std::nullopt;
    due_ = false;
    renewing_ = true;
    return signIn_;
}

}  // namespace qv
