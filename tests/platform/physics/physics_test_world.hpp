#pragma once
#include <cstdint>

#include "platform/physics/physics_world.hpp"

namespace qv::physics::test {

// The game's two layers: shapes and the bullets fired at them. Neither meets its own kind, so the
// pooled stacks parked on top of each other stay quiet.
inline constexpr int shapeLayer = 0;
inline constexpr int bulletLayer = 1;
inline constexpr float bulletHalfLength = 0.4f;
inline constexpr float bulletHalfWidth = 0.04f;

inline void useGameLayers(PhysicsWorld& world) {
    world.setLayerCollision(shapeLayer, shapeLayer, false);
    world.setLayerCollision(bulletLayer, bulletLayer, false);
}

inline BodyId addBox(PhysicsWorld& world, std::uint64_t user, float x, float y,
                     int layer = shapeLayer, float half = 0.25f, float angle = 0.0f) {
    return world.createBody({.shape = BoxShape{half, half},
                             .layer = layer,
                             .userData = user,
                             .x = x,
                             .y = y,
                             .angleRadians = angle});
}

inline BodyId addCircle(PhysicsWorld& world, std::uint64_t user, float x, float y,
                        int layer = shapeLayer, float radius = 0.25f) {
    return world.createBody(
        {.shape = CircleShape{radius}, .layer = layer, .userData = user, .x = x, .y = y});
}

inline BodyId addBullet(PhysicsWorld& world, std::uint64_t user, float x, float y,
                        float angle = 0.0f) {
    return world.createBody({.shape = BoxShape{bulletHalfLength, bulletHalfWidth},
                             .layer = bulletLayer,
                             .userData = user,
                             .swept = true,
                             .x = x,
                             .y = y,
                             .angleRadians = angle});
}

// Begin contacts of the last step between a and b, whichever Box2D listed first.
inline int beginsBetween(const PhysicsWorld& world, std::uint64_t a, std::uint64_t b) {
    int n = 0;
    for (const ContactPair& p : world.beginContacts())
        if ((p.a == a && p.b == b) || (p.a == b && p.b == a)) ++n;
    return n;
}

}  // namespace qv::physics::test
