#pragma once
#include "platform/behaviour.hpp"

namespace qv {

class Camera;
class GameObject;

// The how-to-play panel of a first play. Its tap is the start signal of the whole game scene:
// the dot's clock, the spawner and the star field all wait for `tapped`.
class HowToPlay : public Behaviour {
  public:
    // Set by the tutorial tap and never cleared for the rest of the process.
    static bool tapped;

  private:
    GameObject* centerdot = nullptr;

  public:
    // Maps the tap to the world; the main camera when unset.
    Camera* cam = nullptr;

    void start() override;
    void onTap() override;
};

}  // namespace qv
