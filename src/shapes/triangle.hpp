#pragma once
#include "shapes/shape_behaviour.hpp"

namespace qv {

class Camera;
class GameObject;
class Transform;

// The jumping shape: it flies at the dot at a diamond's speed, and twice on the way in (with 66%
// and 33% of its spawn distance left) it vanishes and reappears at the same distance from the
// centre on a random bearing, then carries on toward the centre at the same speed.
class Triangle : public ShapeBehaviour {
  public:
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
    float xPositionAbs = 0;
    float yPositionAbs = 0;
    float xConstantAbs = 0;
    float yConstantAbs = 0;

  public:
    // Called by the spawner after placing the triangle on (xconstant, yconstant): restarts the
    // jumps and fixes the speed (game time / 225 + 0.4) and the spawn distance.
    void setTriangleProperties(float xconstant, float yconstant);

    void start() override;
    void update() override;

  protected:
    void prepareFlight(Vec3 at) override;

  private:
    void checkJump();
    void jumpTriangle();
};

}  // namespace qv
