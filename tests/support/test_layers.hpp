#pragma once
#include "platform/engine.hpp"

namespace qv::testing {

// The physics layers every test uses, named as the game scene names them. Each test scene
// still sets its own collision matrix.
struct GameLayers {
    int centerdot = Engine::layer("centerdot");
    int shape = Engine::layer("shape");
    int bullet = Engine::layer("bullet");
    // Takes taps and meets nothing (star field, panels, buttons).
    int ui = Engine::layer("ui");
};

}  // namespace qv::testing
