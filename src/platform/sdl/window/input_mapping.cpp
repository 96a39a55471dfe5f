#include "platform/sdl/window/input_mapping.hpp"

#include <algorithm>
#include <cmath>

namespace qv::sdl {

namespace {
float ratio(int pixels, int points) {
    return points > 0 ? float(pixels) / float(points) : 1.0f;
}
}  // namespace

Vec2 windowToScreen(Vec2 p, const WindowMetrics& m) {
    float sx = ratio(m.drawableWidth, m.windowWidth), sy = ratio(m.drawableHeight, m.windowHeight);
    return {p.x * sx, float(m.drawableHeight) - p.y * sy};
}

Vec2 fingerToScreen(Vec2 n, const WindowMetrics& m) {
    float x = std::clamp(n.x, 0.0f, 1.0f), y = std::clamp(n.y, 0.0f, 1.0f);
    return {x * float(m.drawableWidth), (1.0f - y) * float(m.drawableHeight)};
}

WindowRect screenToWindow(Vec2 bottomLeft, Vec2 size, const WindowMetrics& m) {
    float sx = ratio(m.drawableWidth, m.windowWidth), sy = ratio(m.drawableHeight, m.windowHeight);
    float top = float(m.drawableHeight) - (bottomLeft.y + size.y);
    return {int(std::lround(bottomLeft.x / sx)), int(std::lround(top / sy)),
            int(std::lround(size.x / sx)), int(std::lround(size.y / sy))};
}

}  // namespace qv::sdl
