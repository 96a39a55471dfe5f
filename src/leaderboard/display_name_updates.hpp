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
// queue itself outlives the screen (it belongs to the engine), so a name typed just before
// leaving still arrives.
class DisplayNameUpdates {
  public:
    static void send(Engine& engine, std::string name, Ref<displayNameInput> field);

  private:
    // The queue of one engine, kept in its context.
    struct Queue {
        std::deque<std::string> waiting;
        bool inFlight = false;
        Ref<displayNameInput> field;
    };
    static Queue& queue(Engine& engine);
    static void sendNext(Engine& engine);
};

}  // namespace qv
