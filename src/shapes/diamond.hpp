#pragma once
#include "shapes/shape_behaviour.hpp"

namespace qv {

class Camera;
class GameObject;
class SpriteRenderer;
class Transform;

// The slow straight-line shape: a third of a square's speed (about 7.6 s to the dot at the
// start of a game) and it blinks out of sight twice on the way in. While hidden it is only
// undrawn: it can still be tapped and still ends the game, but bullets pass through it.
class Diamond : public ShapeBehaviour {
  public:
    // Fixed when the diamond is placed.
    float shapespeed = 0;
    // True while the blinking has switched the sprite off; bullets read it.
    bool hidden = false;

  private:
    SpriteRenderer* s = nullptr;
    float xdisplacement = 0;
    float ydisplacement = 0;
    float xPositionAbs = 0;
    float yPositionAbs = 0;
    float xConstantAbs = 0;
    float yConstantAbs = 0;

  public:
    // Called by the spawner right after placing the diamond: game time / 225 + 0.4.
    void setShapeSpeed();

    void start() override;
    void update() override;

  protected:
    void prepareFlight(Vec3 at) override;

  private:
    // Shows or hides the sprite by how far along its line the diamond is.
    void checkHide();
    void setHidden(bool hide);
};

}  // namespace qv
