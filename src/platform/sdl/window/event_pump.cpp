/*
 * Drains SDL's event queue and sorts each event into a direct call (tap, key, text, mute,
 * fullscreen) or a flag that the owner reads afterwards. Both poll and wait feed handle, which
 * does the sorting, and clicks and touches meet in tapAt after their different coordinates are
 * brought to drawable pixels. The resized and exposed flags stay set until taken, so several
 * events between two reads count as one, while the quit flag is never cleared. The view has to be
 * kept current through setView, since taps are mapped with whatever view was set last.
 */
#include "platform/sdl/window/event_pump.hpp"

#include <SDL.h>

#include "platform/audio_sink.hpp"
#include "platform/input.hpp"
#include "platform/sdl/window/desktop_share_sheet.hpp"
#include "platform/sdl/window/input_mapping.hpp"
#include "platform/sdl/window/sdl_window.hpp"

namespace qv::sdl {

// Minimizing is otherwise learned only from events, so a window that is already minimized has to
// be asked here. The view starts as the landscape one for the current drawable and holds until
// setView replaces it.
EventPump::EventPump(Window& window, DesktopShareSheet* sheet) : window_(window), sheet_(sheet) {
    Uint32 flags = SDL_GetWindowFlags(window.sdlWindow());
    minimized_ = (flags & SDL_WINDOW_MINIMIZED) != 0;
    WindowMetrics m = window.metrics();
    view_ = landscapeView(m.drawableWidth, m.drawableHeight);
}

void EventPump::tapAt(Vec2 drawablePoint, Input& input) {
    std::optional<Vec2> p = drawableToView(drawablePoint, view_, window_.metrics().drawableHeight);
    // No value means the point lies outside the view, so neither the sheet nor the game hears of
    // it.
    if (!p) return;
    if (sheet_ && sheet_->showing())
        sheet_->tap(*p, {view_.w, view_.h}, input);
    else
        input.tap(p->x, p->y);
}

void EventPump::poll(Input& input, AudioSink* audio, bool playerInput) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e, input, audio, playerInput);
}

void EventPump::wait(Input& input, AudioSink* audio) {
    SDL_Event e;
    // SDL_WaitEvent returns 0 on an error; the queue is still drained below.
    if (SDL_WaitEvent(&e)) handle(e, input, audio, false);
    poll(input, audio, false);
}

void EventPump::handle(const SDL_Event& e, Input& input, AudioSink* audio, bool playerInput) {
    switch (e.type) {
        case SDL_QUIT:
            quit_ = true;
            break;
        case SDL_WINDOWEVENT:
            // Events of other windows are ignored, so their focus or size changes cannot alter
            // this window's flags.
            if (e.window.windowID != SDL_GetWindowID(window_.sdlWindow())) break;
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    quit_ = true;
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    keyboardFocus_ = true;
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    keyboardFocus_ = false;
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    minimized_ = true;
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    minimized_ = false;
                    exposed_ = true;
                    break;
                // SDL sends this for size changes made by the program as well as by the user,
                // unlike SDL_WINDOWEVENT_RESIZED.
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    resized_ = true;
                    exposed_ = true;
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SHOWN:
                    exposed_ = true;
                    break;
                default:
                    break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            // Touches also arrive as mouse clicks that SDL makes up; the finger event counts.
            if (!playerInput || e.button.which == SDL_TOUCH_MOUSEID ||
                e.button.button != SDL_BUTTON_LEFT)
                break;
            tapAt(windowToScreen({float(e.button.x), float(e.button.y)}, window_.metrics()), input);
            break;
        case SDL_FINGERDOWN:
            if (!playerInput) break;
            // SDL gives finger positions as fractions of the window, so x = 0.5 is its middle,
            // where the mouse gives window coordinates.
            tapAt(fingerToScreen({e.tfinger.x, e.tfinger.y}, window_.metrics()), input);
            break;
        case SDL_TEXTINPUT:
            if (playerInput) input.text(e.text.text);
            break;
        case SDL_KEYDOWN: {
            SDL_Keycode key = e.key.keysym.sym;
            bool typing = SDL_IsTextInputActive();
            // Tested before the back key, and without a repeat check. If the sheet stops showing
            // while Escape is held, the further repeats fail the next test and do not count as
            // back.
            if (playerInput && key == SDLK_ESCAPE && sheet_ && sheet_->showing()) {
                sheet_->escape(input);
            } else if (playerInput && key == SDLK_ESCAPE && !e.key.repeat) {
                input.key("Escape");
            } else if (playerInput && (key == SDLK_RETURN || key == SDLK_KP_ENTER)) {
                input.key("Return");
            } else if (playerInput && key == SDLK_BACKSPACE) {
                // Repeats pass here, so holding the key keeps deleting.
                input.key("BackSpace");
            } else if (key == SDLK_F11 && !e.key.repeat) {
                window_.toggleFullscreen();
                // Some X servers without a window manager never say the size changed.
                resized_ = true;
            } else if (key == SDLK_m && !e.key.repeat && !typing && audio) {
                // While a field takes typing, M is a letter of the name.
                audio->setMuted(!audio->muted());
            }
            break;
        }
        default:
            break;
    }
}

}  // namespace qv::sdl
