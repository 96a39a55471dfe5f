// What the window makes of the events SDL delivers: taps where the player pointed, typing for
// the focused field, the keys the window itself answers, and whether the window is in use.
#include "platform/sdl/window/event_pump.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/headless/recording_services.hpp"
#include "platform/input.hpp"
#include "platform/sdl/window/sdl_window.hpp"
#include "platform/services/log.hpp"

namespace qv::sdl {
namespace {

// Each test puts hand-made events into SDL's own queue; nothing reaches `input` or `audio` until
// the pump's `poll` or `wait` takes them out, so several pushes followed by one poll are handled
// in the order they were pushed.
class EventPumpTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WindowSettings settings;
        settings.renderer = WindowSettings::Renderer::Software;
        window = Window::open(settings, log);
        // Skipping inside SetUp also skips the test body, so the tests use `window` and `pump`
        // without null checks.
        if (!window) GTEST_SKIP() << "no display to open a window on";
        pump = std::make_unique<EventPump>(*window);
        // Whatever the display said while the window came up is not under test.
        pump->poll(input, &audio, true);
        // Left-over entries would shift the indexes and counts that the tests check.
        input.queue().clear();
        // Reading the flag also clears it; otherwise a resize from opening could end the wait in
        // the resizing test too early.
        pump->takeResized();
    }
    // SDL copies the event, so a local one may be pushed. A failed ASSERT leaves only this helper,
    // and the test carries on.
    void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); }
    void windowEvent(SDL_WindowEventID what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = SDL_GetWindowID(window->sdlWindow());
        e.window.event = Uint8(what);
        push(e);
    }
    // Coordinates are window points from the top-left. `which` is the mouse's id, by which SDL
    // marks clicks it derives from touches.
    void click(int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.windowID = SDL_GetWindowID(window->sdlWindow());
        e.button.which = which;
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
        push(e);
    }
    void key(SDL_Keycode k) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = SDL_GetWindowID(window->sdlWindow());
        e.key.keysym.sym = k;
        push(e);
    }

    // Members are destroyed in reverse order: the pump goes before the window it was built on, and
    // the window before its log.
    MemoryLog log;
    std::unique_ptr<Window> window;
    std::unique_ptr<EventPump> pump;
    Input input;
    RecordingAudioSink audio;
};

TEST_F(EventPumpTest, ClicksAndTouchesBecomeTapsInScreenPixels) {
    WindowMetrics m = window->metrics();
    click(0, 0);
    // Whole-number division: the quarter expected below is exact only if both window sides are
    // multiples of four.
    click(m.windowWidth / 4, m.windowHeight / 4);
    click(10, 10, SDL_TOUCH_MOUSEID);    // made up by SDL from a touch: the finger counts
    click(10, 10, 0, SDL_BUTTON_RIGHT);  // not a tap
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    // SDL gives finger positions as fractions of the window with y down, so 0.25 from the top is
    // expected at 3/4 of the height from the bottom.
    finger.tfinger.x = 0.5f;
    finger.tfinger.y = 0.25f;
    push(finger);
    pump->poll(input, &audio, true);

    auto& q = input.queue();
    // Five events went in; the touch-made click and the right click leave no entry, and the rest
    // keep their order.
    ASSERT_EQ(q.size(), 3u);
    EXPECT_FLOAT_EQ(q[0].x, 0);
    EXPECT_FLOAT_EQ(q[0].y, float(m.drawableHeight));
    EXPECT_FLOAT_EQ(q[1].x, float(m.drawableWidth) / 4);
    EXPECT_FLOAT_EQ(q[1].y, float(m.drawableHeight) * 3 / 4);
    EXPECT_FLOAT_EQ(q[2].x, float(m.drawableWidth) / 2);
    EXPECT_FLOAT_EQ(q[2].y, float(m.drawableHeight) * 3 / 4);
    for (auto& e : q) EXPECT_EQ(e.kind, InputEvent::Kind::Tap);
}

TEST_F(EventPumpTest, ReplaysTakeNoPlayerInput) {
    click(5, 5);
    key(SDLK_RETURN);
    key(SDLK_ESCAPE);
    pump->poll(input, &audio, false);
    EXPECT_TRUE(input.queue().empty());
}

TEST_F(EventPumpTest, TypingGoesToTheFieldAndMMutesOnlyOutsideIt) {
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    SDL_strlcpy(text.text.text, "Ann", sizeof(text.text.text));
    push(text);
    key(SDLK_BACKSPACE);
    key(SDLK_KP_ENTER);
    key(SDLK_m);
    key(SDLK_ESCAPE);  // the back key, which the scene takes
    pump->poll(input, &audio, true);
    auto& q = input.queue();
    ASSERT_EQ(q.size(), 4u);
    EXPECT_EQ(q[0].kind, InputEvent::Kind::Text);
    EXPECT_EQ(q[0].text, "Ann");
    EXPECT_EQ(q[1].text, "BackSpace");
    EXPECT_EQ(q[2].text, "Return");
    EXPECT_EQ(q[3].kind, InputEvent::Kind::Key);
    EXPECT_EQ(q[3].text, "Escape");
    EXPECT_TRUE(audio.muted());

    // While a field takes typing, M is a letter (its text arrives as SDL_TEXTINPUT).
    window->setTextInput(WindowRect{10, 10, 200, 40});
    key(SDLK_m);
    pump->poll(input, &audio, true);
    EXPECT_TRUE(audio.muted());
    window->setTextInput(std::nullopt);
    key(SDLK_m);
    pump->poll(input, &audio, true);
    EXPECT_FALSE(audio.muted());
}

TEST_F(EventPumpTest, FocusAndMinimizingDecideWhetherTheWindowIsInUse) {
    EXPECT_TRUE(pump->active());
    windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    pump->poll(input, &audio, true);
    EXPECT_FALSE(pump->active());
    // Focus comes back before the window is minimized, so only the minimizing can make it inactive
    // here.
    windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    windowEvent(SDL_WINDOWEVENT_MINIMIZED);
    pump->poll(input, &audio, true);
    EXPECT_FALSE(pump->active());
    windowEvent(SDL_WINDOWEVENT_RESTORED);
    // Waiting returns as soon as something happens.
    pump->wait(input, &audio);
    // No second focus event is needed: the focus gained before minimizing still holds.
    EXPECT_TRUE(pump->active());
    EXPECT_FALSE(pump->quit());
    windowEvent(SDL_WINDOWEVENT_CLOSE);
    pump->poll(input, &audio, true);
    EXPECT_TRUE(pump->quit());
}

TEST_F(EventPumpTest, ResizingChangesTheDrawable) {
    SDL_SetWindowSize(window->sdlWindow(), 800, 600);
    // The resize reaches SDL through the display server.
    for (int i = 0; i < 100 && !pump->takeResized(); ++i) {
        // At most 100 waits of 10 ms, about a second, before the sizes are checked anyway.
        SDL_Delay(10);
        pump->poll(input, &audio, true);
    }
    Screen s = window->drawableSize();
    // The size was asked for in window points but is read in drawable pixels; the two agree on a
    // display without scaling.
    EXPECT_EQ(s.width, 800);
    EXPECT_EQ(s.height, 600);
}

}  // namespace
}  // namespace qv::sdl
