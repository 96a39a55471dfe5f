#pragma once
#include <string>

#include "platform/behaviour.hpp"

namespace qv {

class InputField;

// The page field of the leaderboard screen: the page typed there is shown when the player
// finishes editing. Minus signs are dropped; an empty field, 0 or a page past the last shows
// the device's own page (and the field is emptied, so that its hint, the page on screen,
// shows); a text that is no number leaves the page on screen.
class inputPage : public Behaviour {
  public:
    InputField* input = nullptr;

    void start() override;
    void fetchPage(const std::string& text);
};

}  // namespace qv
