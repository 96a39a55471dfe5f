#pragma once
#include <optional>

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

// Where the scene is shown inside the drawable, in drawable pixels from its top-left corner.
// The game is landscape: between 4:3 and 21:9 it fills the drawable; a narrower drawable shows
// it in the largest 4:3 rectangle that fits, a wider one in the largest 21:9 one, centred,
// with bars around it.
struct ViewRect {
    int x = 0, y = 0, w = 1280, h = 720;
    bool fills(const WindowMetrics& m) const {
        return x == 0 && y == 0 && w == m.drawableWidth && h == m.drawableHeight;
    }
};
ViewRect landscapeView(int drawableWidth, int drawableHeight);
// A screen point of the whole drawable (origin bottom-left) as a point of the view's screen;
// none when it lies on a bar.
std::optional<Vec2> drawableToView(Vec2 drawablePoint, const ViewRect& view, int drawableHeight);
// The other way: a point of the view's screen as a point of the whole drawable (origin
// bottom-left), for placing something at a scene point when bars lie around the view.
Vec2 viewToDrawable(Vec2 viewPoint, const ViewRect& view, int drawableHeight);

}  // namespace qv::sdl
