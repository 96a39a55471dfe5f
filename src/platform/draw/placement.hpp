#pragma once
#include <array>
#include <cmath>
#include <cstddef>
#include <span>

#include "platform/camera.hpp"
#include "platform/math.hpp"
#include "platform/transform.hpp"

namespace qv {

// Where one picture lands on the screen: pictures are drawn in their own box from -0.5 to 0.5
// on each axis, and this maps that box through the object's position, rotation, scale and
// size to renderer pixels (top-left origin, y down).
struct Placement {
    Vec2 centre;
    Vec2 axisX, axisY;  // pixels per box unit along the picture's own x and y

    Vec2 at(float x, float y) const {
        return {centre.x + axisX.x * x + axisY.x * y, centre.y + axisX.y * x + axisY.y * y};
    }
    Vec2 at(Vec2 p) const { return at(p.x, p.y); }
    float width() const { return std::hypot(axisX.x, axisX.y); }
    float height() const { return std::hypot(axisY.x, axisY.y); }
    // The smaller side in pixels: what strokes and glows scale with.
    float extent() const { return std::fmin(width(), height()); }
    // The same placement grown or shrunk about its centre.
    Placement scaled(float k) const {
        return {centre, {axisX.x * k, axisX.y * k}, {axisY.x * k, axisY.y * k}};
    }
};

// Pixels per world unit: the camera always shows 2 x orthographicSize units of height.
inline float pixelsPerUnit(const Camera& camera) {
    return float(camera.screen().height) / (2.0f * camera.orthographicSize);
}

// A world point in renderer pixels.
inline Vec2 toPixels(const Camera& camera, Vec3 world) {
    Vec3 s = camera.worldToScreen(world);
    return {s.x, float(camera.screen().height) - s.y};
}

inline Placement placePicture(const Camera& camera, const Transform& t, Vec2 size) {
    float ppu = pixelsPerUnit(camera);
    Vec3 scale = t.localScale();
    Vec2 x = rotateVector({size.x * scale.x * ppu, 0}, t.rotation());
    Vec2 y = rotateVector({0, size.y * scale.y * ppu}, t.rotation());
    return {toPixels(camera, t.position()), {x.x, -x.y}, {y.x, -y.y}};
}

// A fixed-size list of outline points, made on the stack while a picture is drawn.
template <std::size_t N>
struct Outline {
    std::array<Vec2, N> points;
    std::size_t count = 0;
    void add(Vec2 p) {
        if (count < N) points[count++] = p;
    }
    std::span<const Vec2> span() const { return {points.data(), count}; }
    operator std::span<const Vec2>() const { return span(); }
};
using Points = Outline<64>;

// Outlines in box units mapped through a placement.
Points circlePoints(const Placement& at, float radius, int segments, float startDegrees = 90);
Points polygonPoints(const Placement& at, std::span<const Vec2> boxPoints);
// The outline moved away from (k > 1) or towards (k < 1) a centre point in pixels.
Points scaledAbout(const Points& outline, Vec2 centre, float k);
// Each point moved `pixels` outwards from the centre (inwards when negative): rims of even width
// on round and regular shapes.
Points grownBy(const Points& outline, Vec2 centre, float pixels);
// Rings at even distances around a convex outline, with rounded corners: `base` repeats each
// corner once for every point of the arc that turns around it, `direction` is the unit vector
// of each point. The ring `d` pixels out is base + d * direction, so rings made from one halo
// have matching points and can be joined into bands.
struct Halo {
    Points base, direction;
    Points ring(float pixels) const;
};
Halo haloOf(const Points& outline, float maxArcDegrees = 30);
// A rounded rectangle filling the box, corners of `radiusPixels`.
Points roundedRectPoints(const Placement& at, float radiusPixels, int cornerSegments = 4);
// A five-pointed star of outer radius `radius` (box units) around a box point.
Points starPoints(const Placement& at, Vec2 centre, float radius, float innerRatio = 0.45f);
// How many segments a circle of this many pixels across needs to look round.
int circleSegments(float diameterPixels);

}  // namespace qv
