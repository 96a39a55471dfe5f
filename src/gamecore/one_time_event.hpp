#pragma once
#include <string_view>

namespace qv {

class Engine;

// Sends a custom analytics event at most once per installation: if the int preference named
// like the event reads 0, store 1 under it first, then send the event (no parameters).
// Returns whether it was sent.
bool sendOneTimeEvent(Engine& engine, std::string_view name);

}  // namespace qv
