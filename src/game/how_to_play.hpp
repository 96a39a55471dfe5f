#pragma once
#include "gamecore/tutorial_values.hpp"
#include "platform/behaviour.hpp"

namespace qv {

class Camera;
class GameObject;

// The how-to-play panel of a first play. Its tap is the start signal of the whole game scene:
// the dot's clock, the spawner and the star field all wait for `tapped`.
// `tapped` comes from its holder below the shapes, which wait for it too.
class HowToPlay : public Behaviour, public HowToPlayValues {
  private:
    GameObject* centerdot = nullptr;

  public:
    // Maps the tap to the world; the main camera when unset.
    Camera* cam = nullptr;

    void start() override;
    void onTap() override;
};

}  // namespace qv
