#pragma once
#include "platform/behaviour.hpp"

namespace qv {

// Turns a decoration about its own centre, like the game's dot, so the boot screen is not still.
class DotSpin : public Behaviour {
  public:
    // Degrees a second; negative turns clockwise on screen.
    float degreesPerSecond = -600.0f;

    void update() override;
};

}  // namespace qv
