#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/physics/physics_types.hpp"

namespace qv::physics {

// The trigger-only 2D world the scenes run on. Bodies never push each other: the engine places
// them each frame, `step` reports which pairs started touching, and taps and aim checks ask the
// world what lies under a point or along a path. Calls with an unknown or destroyed id do
// nothing; createBody returns an invalid id for a layer outside 0..31.
class PhysicsWorld {
  public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Symmetric; every pair of layers meets until turned off. Existing bodies follow at once:
    // touching pairs that may no longer meet end, overlapping pairs that now may begin.
    void setLayerCollision(int a, int b, bool collide);
    bool layersCollide(int a, int b) const;

    BodyId createBody(const BodyDef& def);
    void destroyBody(BodyId id);
    // A disabled body meets nothing and is not found by queries; its contacts end. Enabled again,
    // it starts from where it stands (a swept body does not sweep from where it was parked).
    void setEnabled(BodyId id, bool enabled);
    // Flight: a swept body covers the way from where it stood at the previous step.
    void setTransform(BodyId id, float x, float y, float angleRadians);
    // A jump (parking, unparking): a swept body covers only its new place, and the body's
    // pairs begin again (a shape it still overlaps is reported anew at the next step).
    void teleport(BodyId id, float x, float y, float angleRadians);
    void setShape(BodyId id, const Shape& shape);
    void setLayer(BodyId id, int layer);

    // Gathers the pairs that started touching since the last step, at the transforms handed in;
    // a pair that stays in touch is not reported again until it has parted. Every body is a
    // sensor the engine moves, so nothing is integrated and `dt` does not matter.
    void step(float dt);
    // Valid until the next step. In the order they happened within the step (by `along`, then
    // as Box2D found them), so a body that flew past several others meets the nearest first.
    std::span<const ContactPair> beginContacts() const;

    // Every enabled body whose shape contains the point, whatever its layer; `out` is cleared
    // first. A swept body counts by its box where it stands, not the way it flew.
    void queryPoint(float x, float y, std::vector<std::uint64_t>& out) const;
    // The nearest enabled body on `layer` touched by a circle of `radius` moved from the origin
    // along (dirX, dirY) over `distance`; fraction 0 when the circle already overlaps it. Exact:
    // a path that comes within the two radii of a body touches it, one that stays farther
    // does not (touching counts, as it does for contacts).
    std::optional<CastHit> circleCast(float originX, float originY, float radius, float dirX,
                                      float dirY, float distance, int layer) const;

    std::size_t bodyCount() const;

  private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace qv::physics
