#pragma once
#include <cstdint>
#include <variant>

namespace qv::physics {

// Names a body of one PhysicsWorld. A destroyed body's id stays invalid for that world even after
// its slot is reused, so a stale id held by a pooled object is ignored instead of moving a
// stranger.
struct BodyId {
    std::uint32_t value = UINT32_MAX;
    bool valid() const { return value != UINT32_MAX; }
    friend bool operator==(BodyId, BodyId) = default;
};

// Half extents in world units, centred at (offsetX, offsetY) in the body's own axes.
struct BoxShape {
    float halfWidth = 0.5f, halfHeight = 0.5f, offsetX = 0, offsetY = 0;
};

struct CircleShape {
    float radius = 0.5f, offsetX = 0, offsetY = 0;
};

using Shape = std::variant<BoxShape, CircleShape>;

struct BodyDef {
    Shape shape = BoxShape{};
    int layer = 0;  // 0..31
    std::uint64_t userData = 0;
    // A swept body covers the whole way it flew since the previous step, so a bullet crossing
    // 2.8 units per frame still meets a 0.5 unit shape lying between two of its positions.
    bool swept = false;
    bool enabled = true;
    float x = 0, y = 0, angleRadians = 0;
};

// The userData of the two bodies that started touching, in the order Box2D reported them, and
// when in the step they met: the share of a swept body's flight it had covered when it first
// touched the other (0 where the sweep began), 1 for a pair of bodies that did not fly, which
// are only seen where they stand at the end of the step.
struct ContactPair {
    std::uint64_t a, b;
    float along = 1;
};

struct CastHit {
    std::uint64_t userData;
    float fraction;        // 0 at the origin, 1 at the end of the cast
    float pointX, pointY;  // where the circle first touches the body
};

}  // namespace qv::physics
