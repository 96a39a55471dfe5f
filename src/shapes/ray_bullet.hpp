#pragma once
#include "platform/behaviour.hpp"
#include "platform/math.hpp"
#include "platform/routine.hpp"

namespace qv {

class AudioSource;
class Camera;
class GameObject;
class Transform;

// The player's shot. Launched from 0.75 units beside the dot along the bearing of the tapped
// point, it flies straight out at 60 x sqrt(2) (about 84.85) units a second. A bullet that meets
// a visible shape shows an explosion for 0.4 s where the shape was, parks the shape in its pool
// and goes back to its own pool; one that leaves the screen goes back too.
class rayBullet : public Behaviour {
  private:
    // (1, 1) in the bullet's own axes: after the launch's -45 degree turn that diagonal points
    // along the bearing.
    Vec3 direction{};
    AudioSource* raySound = nullptr;
    Transform* myTransform = nullptr;
    // Bearing of the tapped point from the dot, in degrees (-180 to 180).
    float angle = 0;
    GameObject* centerdot = nullptr;

  public:
    // Maps taps on this bullet to the world; the main camera when unset.
    Camera* cam = nullptr;

    // Launches the bullet toward the tapped world point. The caller has just taken it from the
    // pool (at the origin, unturned), often in the very frame it was first enabled, before its
    // own preparation: so this reaches for its transform and sound itself.
    void setDirection(Vec3 worldMousePosition);
    // Parks the bullet at (100, -100) and frees its pool slot.
    void returnRayBulletToPool();
    // Puts the explosion back in its pool 0.4 s after a hit; runs on although the bullet that
    // started it is back in its own pool. A null explosion (none was free) is left alone.
    Routine returnExplosionToPool(GameObject* hitEffect);
    // Parks a shape at (-100, -100) and frees its pool slot; the tutorial square is destroyed
    // instead. Also the way the dot parks the shape that ended the game.
    static void returnShapeToPool(GameObject& shape);

    void start() override;
    void update() override;
    void onTap() override;
    void onTriggerEnter(GameObject& other) override;
    void onBecameInvisible() override;

  private:
    // "plays" for the hit's trace line, read on first use: a bullet may hit before its own
    // preparation has run.
    int tracePlays();
    int plays = 0;
    bool playsRead = false;
};

}  // namespace qv
