#pragma once
#include "platform/math.hpp"

namespace qv::sdl {

// The window's size in SDL's window coordinates (points) and in drawable pixels; the two
// differ on HiDPI screens.
struct WindowMetrics {
    int windowWidth = 1280, windowHeight = 720;
    int drawableWidth = 1280, drawableHeight = 720;
};

// A window point (SDL's origin at the top-left, y down, in points) as an engine screen point
// (pixels of the drawable, origin at the bottom-left, y up).
Vec2 windowToScreen(Vec2 windowPoint, const WindowMetrics& m);
// A touch point given as 0..1 across the window (SDL_FINGERDOWN) as an engine screen point.
Vec2 fingerToScreen(Vec2 normalized, const WindowMetrics& m);
// The other way: an engine screen rectangle's top-left corner and size in window points, for
// telling the input method where the text field is.
struct WindowRect {
    int x = 0, y = 0, w = 0, h = 0;
};
WindowRect screenToWindow(Vec2 bottomLeft, Vec2 size, const WindowMetrics& m);

}  // namespace qv::sdl
