#pragma once
#include "platform/behaviour.hpp"

namespace qv {

class Camera;
class GameObject;
class Transform;

// The fastest straight-line shape: from its spawn point on the screen edge it flies at the dot,
// spinning clockwise, and reaches it 1 / shapespeed seconds after it was placed (2.5 s at the
// start of a game). Tapping it fires a bullet at the tapped point; only the bullet hurts it.
class Square : public Behaviour {
  public:
    // Maps taps to the world; the main camera when unset.
    Camera* cam = nullptr;
    // The spawn point; each frame's step is proportional to it, so the path is a straight line
    // through the origin.
    float xconstant = 0;
    float yconstant = 0;
    // Fixed when the square is placed: later squares are faster.
    float shapespeed = 0;

  private:
    float xdisplacement = 0;
    float ydisplacement = 0;
    Transform* myTransform = nullptr;
    GameObject* centerdot = nullptr;
    // "plays" as read at the first activation; 0 until then.
    int plays = 0;

  public:
    // Index in the spawner's pool, for the trace only.
    int slot = -1;

    // Called by the spawner right after placing the square: game time / 225 + 0.4.
    void setShapeSpeed();

    void start() override;
    void update() override;
    void onTap() override;
};

}  // namespace qv
