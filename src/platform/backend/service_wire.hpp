#pragma once
#include <string>
#include <utility>
#include <vector>

#include "platform/backend/backend_transport.hpp"

namespace qv {

// The leaderboard service's requests and answers as they travel over HTTP with JSON bodies:
// shared by the network client and by the service's library inside the game, so both read the
// service the same way.
struct WireRequest {
    std::string method;  // "GET", "POST", "PUT"
    std::string path;    // "/v1/leaderboard"
    std::vector<std::pair<std::string, std::string>> query;
    std::string body;  // JSON, empty for GET
    // Only a signed-in player may send it (scores, names).
    bool needsPlayer = false;
};

WireRequest wireRequest(const BackendRequest& request);

// The answer to `request` from the service's status and body. A sign-in's token is kept in
// `token` for the requests after it; an answer saying the token is no good clears it. Busy,
// down or a session that ended are "unreachable" (worth another try later); any other error
// the service read and turned down.
BackendAnswer wireAnswer(const BackendRequest& request, long status, const std::string& body,
                         const std::string& where, std::string& token);

// The answer for a request that never left: no connection, a time-out, not signed in.
BackendAnswer unreachableAnswer(std::uint64_t id, std::string report);

}  // namespace qv
