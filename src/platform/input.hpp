#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.hpp"

namespace qv {

// What the player did, queued by the front-end (window, script, replay or autopilot) and handed
// to the scene in the input phase of the next frame.
struct InputEvent {
    // Online: the device's internet reachability changes (read at the next scene start).
    // Backend: an answer of the leaderboard service, delivered like an input so that a replay
    // gets it in the same step without any network.
    enum class Kind { Tap, Focus, Text, Key, Resize, Online, Share, Backend };
    Kind kind = Kind::Tap;
    float x = 0, y = 0;   // screen pixels, origin bottom-left, y up; a resize's new size
    bool focused = true;  // focus on or off; for Online, reachable or not
    // Typed text, a key name ("Return", "BackSpace", "Escape"), a share answer (the result's
    // word and, after a space, the chosen target: "shared Pictures", "not_shared"), or a
    // leaderboard answer (one line of JSON).
    std::string text;
};

class Input {
  public:
    Input() { queue_.reserve(64); }
    void tap(float x, float y) { queue_.push_back({InputEvent::Kind::Tap, x, y, true, {}}); }
    void focus(bool focused) { queue_.push_back({InputEvent::Kind::Focus, 0, 0, focused, {}}); }
    void text(std::string_view t) {
        queue_.push_back({InputEvent::Kind::Text, 0, 0, true, std::string(t)});
    }
    // The screen changed size (a window resized): recorded like any input, so a replay of a
    // resized game maps its taps as the game did.
    void resize(int width, int height) {
        queue_.push_back({InputEvent::Kind::Resize, float(width), float(height), true, {}});
    }
    // From now on the internet counts as reachable or not, until told otherwise.
    void online(bool reachable) {
        queue_.push_back({InputEvent::Kind::Online, 0, 0, reachable, {}});
    }
    // The player answered the share sheet.
    void shareAnswer(std::string_view result, std::string_view target = {}) {
        std::string t(result);
        if (!target.empty()) (t += ' ') += target;
        queue_.push_back({InputEvent::Kind::Share, 0, 0, true, std::move(t)});
    }
    void key(std::string_view name) {
        queue_.push_back({InputEvent::Kind::Key, 0, 0, true, std::string(name)});
    }

    // The screen point of the latest tap (the touch point the tap handlers read).
    Vec3 pointerPosition() const { return pointer_; }

    // Engine side.
    std::vector<InputEvent>& queue() { return queue_; }
    void setPointer(Vec3 p) { pointer_ = p; }

  private:
    std::vector<InputEvent> queue_;
    Vec3 pointer_{};
};

}  // namespace qv
