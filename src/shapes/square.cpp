#include "shapes/square.hpp"

#include "gamecore/game_time.hpp"
#include "gamecore/preference_keys.hpp"
#include "platform/engine.hpp"
#include "platform/scene.hpp"
#include "platform/services/preference_store.hpp"
#include "shapes/shape_motion.hpp"
#include "shapes/tap_handler.hpp"

namespace qv {

void Square::setShapeSpeed() {
    shapespeed = gameTime(engine(), plays) / 225.0f + 0.4f;
}

void Square::start() {
    startShape();
    // The spawner has just put the square on its spawn point, so these keep their values.
    Vec3 p = myTransform->position();
    xconstant = p.x;
    yconstant = p.y;
    // Again, now with the real "plays": the first activation used the default 0.
    setShapeSpeed();
}

void Square::update() {
    float dt = engine().deltaTime();
    xdisplacement = -(shapespeed * dt * xconstant);
    ydisplacement = -(shapespeed * dt * yconstant);
    stepAndSpin(*myTransform, xdisplacement, ydisplacement, dt);
}

void Square::prepareFlight(Vec3 at) {
    setShapeSpeed();
}

}  // namespace qv
