#pragma once
#include <deque>
#include <string>

#include "leaderboard/display_name_input.hpp"
#include "platform/handle.hpp"

namespace qv {

class Engine;

// Name changes go to the service in the order they were typed, one at a time: the next leaves
// when the one before has its answer. Answers to requests in flight together could come in any
// order and leave the service with an older name than the one on screen. Every change is still
// sent. The field is told the answer to its newest name only, and only while it lives; the
// queue itself outlives the screen, so a name typed just before leaving still arrives.
class DisplayNameUpdates {
  public:
    static void send(Engine& engine, std::string name, Ref<displayNameInput> field);
    // Process-wide state, for a fresh process.
    static void reset();

  private:
    static void sendNext(Engine& engine);

    static std::deque<std::string> waiting_;
    static bool inFlight_;
    static Ref<displayNameInput> field_;
};

}  // namespace qv
