#pragma once
#include "platform/behaviour.hpp"

namespace qv {

class Camera;
class GameObject;
class Transform;

// The jumping shape: it flies at the dot at a diamond's speed, and twice on the way in (with 66%
// and 33% of its spawn distance left) it vanishes and reappears at the same distance from the
// centre on a random bearing, then carries on toward the centre at the same speed.
class Triangle : public Behaviour {
  public:
    // Maps taps to the world; the main camera when unset.
    Camera* cam = nullptr;
    // The current aim point: the spawn point, then a point at the spawn distance on each new
    // bearing, so the approach speed stays 0.33 x shapespeed x originalradius after a jump.
    float xconstant = 0;
    float yconstant = 0;
    // Fixed when the triangle is placed.
    float shapespeed = 0;
    float originalradiussquared = 0;
    // R, the spawn distance from the centre.
    float originalradius = 0;

  private:
    float xdisplacement = 0;
    float ydisplacement = 0;
    // The next jump: 1 before the first, 2 before the second, 3 when both are done.
    int jump = 1;
    Transform* myTransform = nullptr;
    float xPositionAbs = 0;
    float yPositionAbs = 0;
    float xConstantAbs = 0;
    float yConstantAbs = 0;
    GameObject* centerdot = nullptr;
    // "plays" as read at the first activation; 0 until then.
    int plays = 0;

  public:
    // Index in the spawner's pool, for the trace only.
    int slot = -1;

    // Called by the spawner after placing the triangle on (xconstant, yconstant): restarts the
    // jumps and fixes the speed (game time / 225 + 0.4) and the spawn distance.
    void setTriangleProperties(float xconstant, float yconstant);

    void start() override;
    void update() override;
    void onTap() override;

  private:
    void checkJump();
    void jumpTriangle();
};

}  // namespace qv
