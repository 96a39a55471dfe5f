#pragma once

#include "platform/math.hpp"
#include "platform/sdl/window/input_mapping.hpp"

union SDL_Event;

namespace qv {
class AudioSink;
class Input;
}  // namespace qv

namespace qv::sdl {

class DesktopShareSheet;
class Window;

// Turns the window's events into the game's input and the window's own actions: a left click
// or a touch is a tap at that screen point, typed text and the edit keys go to the focused
// field, Escape is the back key (a phone's back button), M mutes, F11 switches fullscreen, and
// closing the window ends the run. It also keeps
// track of whether the window is in use (has keyboard focus and is not minimized). While the
// share sheet shows, taps and Escape are the sheet's. Taps are mapped into the view the scene
// is shown in; a tap on the bars beside it is nobody's.
class EventPump {
  public:
    EventPump(Window& window, DesktopShareSheet* sheet = nullptr);
    void setView(const ViewRect& view) { view_ = view; }

    // Handles every waiting event. With `playerInput` false (a replay plays its own input)
    // taps and typing are dropped; window actions still work.
    void poll(Input& input, AudioSink* audio, bool playerInput);
    // Sleeps until an event arrives (no CPU while the game is in the background), then handles
    // it and every other waiting one. Player input is dropped: the click that brings the
    // window back is not a tap in the game.
    void wait(Input& input, AudioSink* audio);

    bool quit() const { return quit_; }
    bool active() const { return keyboardFocus_ && !minimized_; }
    // Whether the drawable changed size since the last call.
    bool takeResized() {
        bool r = resized_;
        resized_ = false;
        return r;
    }

    // Whether the window's pixels on screen were lost (uncovered, shown again) since the
    // last call: the next frame must reach all of the screen.
    bool takeExposed() {
        bool e = exposed_;
        exposed_ = false;
        return e;
    }

  private:
    void handle(const SDL_Event& event, Input& input, AudioSink* audio, bool playerInput);

    void tapAt(Vec2 drawablePoint, Input& input);

    Window& window_;
    DesktopShareSheet* sheet_;
    ViewRect view_;
    bool quit_ = false;
    bool keyboardFocus_ = true;
    bool minimized_ = false;
    bool resized_ = false;
    bool exposed_ = false;
};

}  // namespace qv::sdl
