#pragma once
#include "platform/behaviour.hpp"

namespace qv {

class Camera;
class GameObject;
class SpriteRenderer;
class Transform;

// The slow straight-line shape: a third of a square's speed (about 7.6 s to the dot at the
// start of a game) and it blinks out of sight twice on the way in. While hidden it is only
// undrawn: it can still be tapped and still ends the game, but bullets pass through it.
class Diamond : public Behaviour {
  public:
    // Maps taps to the world; the main camera when unset.
    Camera* cam = nullptr;
    // The spawn point; the path is the straight line from it through the origin.
    float xconstant = 0;
    float yconstant = 0;
    // Fixed when the diamond is placed.
    float shapespeed = 0;
    // True while the blinking has switched the sprite off; bullets read it.
    bool hidden = false;

  private:
    Transform* myTransform = nullptr;
    SpriteRenderer* s = nullptr;
    float xdisplacement = 0;
    float ydisplacement = 0;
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

    // Called by the spawner right after placing the diamond: game time / 225 + 0.4.
    void setShapeSpeed();

    void start() override;
    void update() override;
    void onTap() override;

  private:
    // Shows or hides the sprite by how far along its line the diamond is.
    void checkHide();
    void setHidden(bool hide);
};

}  // namespace qv
