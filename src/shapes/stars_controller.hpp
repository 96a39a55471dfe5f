#pragma once
#include <array>
#include <cstddef>

#include "platform/behaviour.hpp"
#include "platform/collider.hpp"
#include "platform/handle.hpp"
#include "platform/math.hpp"
#include "platform/scene.hpp"

namespace qv {

class Camera;
class Engine;
class GameObject;
class Transform;
class rayBullet;

// The scrolling star field behind the play area, and the owner of the weapon: it fills the
// pools of 20 ray bullets and 20 explosions when the game scene starts and hands them out, and
// its screen-sized box collider takes the taps that miss every shape.
class StarsController : public Behaviour {
  public:
    static constexpr std::size_t poolSize = 20;

    // Maps taps to the world; the main camera when unset.
    Camera* cam = nullptr;
    // What the pools are filled from.
    Template rayBullet = nullptr;
    Template hitEffect = nullptr;

  private:
    GameObject* centerdot = nullptr;
    // Pooled objects are made far outside the view, unturned.
    Vec3 spawnPosition{};
    float rotation = 0;
    Transform* myTransform = nullptr;
    int plays = 0;

  public:
    // Shared by the whole game scene and refilled by each one; kept by the engine and weak,
    // because they outlive the scene. A bullet is free while its behaviour is disabled, an
    // explosion while its object is inactive.
    static std::array<Ref<qv::rayBullet>, poolSize>& rayBulletPool(Engine& engine);
    static std::array<ObjectHandle, poolSize>& explosionPool(Engine& engine);
    // The star field's tap collider; the tutorial switches it on with its tap on a first play.
    static Ref<Collider2D>& starsBoxCollider(Engine& engine);

    // The lowest free bullet, enabled and standing at the origin unturned; null when all 20 fly.
    static qv::rayBullet* getRayBullet(Engine& engine);
    // The lowest free explosion, shown at `position` unturned; null when all 20 are showing.
    static GameObject* getExplosionEffect(Engine& engine, Vec3 position);

    void start() override;
    void update() override;
    void onTap() override;
};

}  // namespace qv
