/*
 * Builds the corner points that bound a shape's flight between two poses, given in the axes of the
 * newer pose. Sizes are clamped first; then whatever belongs to the older pose is carried through
 * world space into the newer axes. The points are raw input for a convex hull, so their order does
 * not trace its edge.
 */
#include "platform/physics/sweep_outline.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qv::physics {
namespace {

using Point = Outline::Point;

// Maps a point in the axes of `from` into the axes of `to`.
Point relocate(Point p, const Pose& from, const Pose& to) {
    float c0 = std::cos(from.angle), s0 = std::sin(from.angle);
    float wx = from.x + c0 * p.x - s0 * p.y;
    float wy = from.y + s0 * p.x + c0 * p.y;
    // Now world space; the rest undoes `to`. With both angles 0, `from` at x 0 and `to` at x 3, a
    // point at x 1 lands at -2.
    float dx = wx - to.x, dy = wy - to.y;
    float c1 = std::cos(to.angle), s1 = std::sin(to.angle);
    return {c1 * dx + s1 * dy, -s1 * dx + c1 * dy};
}

}  // namespace

BoxShape clampedBox(const BoxShape& box) {
    BoxShape out = box;
    // A mirrored size of -2 becomes 2, and 0 is raised to the minimum.
    out.halfWidth = std::max(std::abs(box.halfWidth), minHalfExtent);
    out.halfHeight = std::max(std::abs(box.halfHeight), minHalfExtent);
    return out;
}

CircleShape clampedCircle(const CircleShape& circle) {
    CircleShape out = circle;
    out.radius = std::max(std::abs(circle.radius), minHalfExtent);
    return out;
}

Outline sweptBoxOutline(const BoxShape& shape, const Pose& from, const Pose& to) {
    BoxShape box = clampedBox(shape);
    const std::array<Point, 4> corners{{
        {box.offsetX - box.halfWidth, box.offsetY - box.halfHeight},
        {box.offsetX + box.halfWidth, box.offsetY - box.halfHeight},
        {box.offsetX + box.halfWidth, box.offsetY + box.halfHeight},
        {box.offsetX - box.halfWidth, box.offsetY + box.halfHeight},
    }};
    Outline out;
    for (Point p : corners) out.points[out.count++] = p;
    if (from == to) return out;
    for (Point p : corners) out.points[out.count++] = relocate(p, from, to);
    return out;
}

Outline sweptCircleOutline(const CircleShape& shape, const Pose& from, const Pose& to) {
    constexpr float pi = std::numbers::pi_v<float>;
    CircleShape circle = clampedCircle(shape);
    Point end{circle.offsetX, circle.offsetY};
    Point start = from == to ? end : relocate(end, from, to);
    float dx = end.x - start.x, dy = end.y - start.y;
    // Below a flight of about 1e-6 units the direction would be rounding noise.
    float heading = (dx * dx + dy * dy) > 1e-12f ? std::atan2(dy, dx) : 0.0f;
    // The corner distance that puts the octagon's edges on the circle.
    float reach = circle.radius / std::cos(pi / 8);
    Outline out;
    for (int k = 0; k < 8; ++k) {
        // Starting half a step off zero puts edges, not corners, parallel to the heading. It also
        // keeps cos(a) away from 0: k = 0, 1, 6, 7 belong to `end`, 2 to 5 to `start`.
        float a = pi / 8 + k * (pi / 4);
        // Corners facing the flight come from the newer circle, the others from the older one.
        Point centre = std::cos(a) > 0 ? end : start;
        float turned = heading + a;
        out.points[out.count++] = {centre.x + reach * std::cos(turned),
                                   centre.y + reach * std::sin(turned)};
    }
    return out;
}

}  // namespace qv::physics
