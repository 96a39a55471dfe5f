/*
 * Converts positions between window points, drawable pixels and the letterboxed view. The window
 * and the view's rectangle count y down from the top while engine points count it up from the
 * bottom, so the conversions flip y as well as scale or shift.
 */
#include "platform/sdl/window/input_mapping.hpp"

#include <algorithm>
#include <cmath>

namespace qv::sdl {

namespace {
// Pixels per point, such as 2560 / 1280 = 2; a window of no size counts as 1, which avoids
// dividing by zero.
float ratio(int pixels, int points) {
    return points > 0 ? float(pixels) / float(points) : 1.0f;
}
}  // namespace

Vec2 windowToScreen(Vec2 p, const WindowMetrics& m) {
    float sx = ratio(m.drawableWidth, m.windowWidth), sy = ratio(m.drawableHeight, m.windowHeight);
    // A click reported just outside the window (the pointer on its border) lands on the edge:
    // a tap is always on the screen, as its recording must be.
    float w = float(m.drawableWidth), h = float(m.drawableHeight);
    return {std::clamp(p.x * sx, 0.0f, w), std::clamp(h - p.y * sy, 0.0f, h)};
}

Vec2 fingerToScreen(Vec2 n, const WindowMetrics& m) {
    float x = std::clamp(n.x, 0.0f, 1.0f), y = std::clamp(n.y, 0.0f, 1.0f);
    return {x * float(m.drawableWidth), (1.0f - y) * float(m.drawableHeight)};
}

WindowRect screenToWindow(Vec2 bottomLeft, Vec2 size, const WindowMetrics& m) {
    float sx = ratio(m.drawableWidth, m.windowWidth), sy = ratio(m.drawableHeight, m.windowHeight);
    // With 1440 rows, a bottom of 200 and a height of 100 give a top of 1140.
    float top = float(m.drawableHeight) - (bottomLeft.y + size.y);
    return {int(std::lround(bottomLeft.x / sx)), int(std::lround(top / sy)),
            int(std::lround(size.x / sx)), int(std::lround(size.y / sy))};
}

ViewRect landscapeView(int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    const double r = double(width) / double(height);
    if (r < 4.0 / 3.0) {
        // A 900 x 900 drawable gives 675 rows starting at 112; the odd pixel goes to the bottom
        // bar, 113 high.
        int h = std::max(1, int(std::lround(double(width) * 3.0 / 4.0)));
        return {0, (height - h) / 2, width, h};
    }
    if (r > 21.0 / 9.0) {
        int w = std::max(1, int(std::lround(double(height) * 21.0 / 9.0)));
        return {(width - w) / 2, 0, w, height};
    }
    return {0, 0, width, height};
}

std::optional<Vec2> drawableToView(Vec2 p, const ViewRect& view, int drawableHeight) {
    float bottom = float(drawableHeight - (view.y + view.h));
    Vec2 v{p.x - float(view.x), p.y - bottom};
    // The far edges count as inside, because windowToScreen can clamp a point to exactly the full
    // width or height.
    if (v.x < 0 || v.y < 0 || v.x > float(view.w) || v.y > float(view.h)) return std::nullopt;
    return v;
}

Vec2 viewToDrawable(Vec2 p, const ViewRect& view, int drawableHeight) {
    float bottom = float(drawableHeight - (view.y + view.h));
    return {p.x + float(view.x), p.y + bottom};
}

}  // namespace qv::sdl
