#pragma once
#include <optional>

#include "platform/behaviour.hpp"
#include "platform/math.hpp"

namespace qv {

class Camera;
class GameObject;
class Transform;

// What the four shapes (Square, Diamond, Circle, Triangle) share: the camera taps map through,
// the spawn point, the pool slot, "plays", the dot, the tap that fires a bullet, and the
// spawner's activation. Each shape keeps its own movement.
class ShapeBehaviour : public Behaviour {
  public:
    // Maps taps to the world; the main camera when unset.
    Camera* cam = nullptr;
    // The spawn point, written at activation (a triangle moves its aim point on each jump).
    float xconstant = 0;
    float yconstant = 0;
    // Index in the spawner's pool, for the trace only.
    int slot = -1;

    // The spawner's activation: enabled, on the spawn point unturned, the spawn point kept,
    // then the kind's own preparation (speed, hops, jumps) for this game time.
    void activate(Vec3 at);
    // A tap on a shape fires a bullet at the tapped point; only the bullet hurts it.
    void onTap() override;

  protected:
    explicit ShapeBehaviour(int playsBeforeStart = 0) : plays(playsBeforeStart) {}
    // The part of start every shape does first: camera fallback, "plays", own transform, dot.
    void startShape();
    // The kind's preparation after it was placed on `at`.
    virtual void prepareFlight(Vec3 at) = 0;

    Transform* myTransform = nullptr;
    GameObject* centerdot = nullptr;
    // "plays" as read at the first activation's preparation.
    int plays;
};

// The pool slot of a pooled shape (by its tag); none for anything else, the tutorial square
// included.
std::optional<int> poolSlot(GameObject& shape);

}  // namespace qv
