#pragma once
#include "shapes/shape_behaviour.hpp"

namespace qv {

class Camera;
class GameObject;
class Transform;

// The fastest straight-line shape: from its spawn point on the screen edge it flies at the dot,
// spinning clockwise, and reaches it 1 / shapespeed seconds after it was placed (2.5 s at the
// start of a game). Tapping it fires a bullet at the tapped point; only the bullet hurts it.
class Square : public ShapeBehaviour {
  public:
    // Fixed when the square is placed: later squares are faster.
    float shapespeed = 0;

  private:
    float xdisplacement = 0;
    float ydisplacement = 0;

  public:
    // Called by the spawner right after placing the square: game time / 225 + 0.4.
    void setShapeSpeed();

    void start() override;
    void update() override;

  protected:
    void prepareFlight(Vec3 at) override;
};

}  // namespace qv
