#pragma once
#include <array>

#include "platform/physics/physics_types.hpp"

namespace qv::physics {

// Where a body stands: world position and counter-clockwise angle in radians.
struct Pose {
    float x = 0, y = 0, angle = 0;
    friend bool operator==(const Pose&, const Pose&) = default;
};

// Corner points in the body's own axes at its newest pose. Box2D keeps at most 8 corners per
// polygon, which is exactly what a box flown in a straight line needs.
struct Outline {
    struct Point {
        float x, y;
    };
    std::array<Point, 8> points{};
    int count = 0;
};

// Box2D welds polygon corners closer than a quarter of a hundredth of a unit, so a thinner box
// would collapse; nothing in the game is that small, this only keeps a bad size harmless.
inline constexpr float minHalfExtent = 0.005f;

BoxShape clampedBox(const BoxShape& box);
CircleShape clampedCircle(const CircleShape& circle);

// The box at `from` and at `to`, seen from `to`. Their convex hull is everything the box passed
// over between the two steps, so a bullet cannot hop over a shape lying between them. When the
// box did not move, only its four corners.
Outline sweptBoxOutline(const BoxShape& box, const Pose& from, const Pose& to);

// A circle swept from `from` to `to`, seen from `to`, as an octagon drawn around the circle (so
// it never falls short of it) and turned so that two of its edges run along the flight: the
// hull of the two octagons then keeps 8 corners, four from each end.
Outline sweptCircleOutline(const CircleShape& circle, const Pose& from, const Pose& to);

}  // namespace qv::physics
