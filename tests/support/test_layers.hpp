#pragma once
#include "platform/engine.hpp"
#include "platform/scene.hpp"

namespace qv::testing {

// The physics layers every test uses, named in the scene's engine as the game scene names
// them. Each test scene still sets its own collision matrix.
struct GameLayers {
    explicit GameLayers(Scene& scene)
        : centerdot(scene.engine().layer("centerdot")),
          shape(scene.engine().layer("shape")),
          bullet(scene.engine().layer("bullet")),
          ui(scene.engine().layer("ui")) {}
    int centerdot;
    int shape;
    int bullet;
    // Takes taps and meets nothing (star field, panels, buttons).
    int ui;
};

}  // namespace qv::testing
