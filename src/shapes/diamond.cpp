#include "shapes/diamond.hpp"

#include "gamecore/game_time.hpp"
#include "gamecore/preference_keys.hpp"
#include "platform/engine.hpp"
#include "platform/scene.hpp"
#include "platform/services/preference_store.hpp"
#include "shapes/shape_motion.hpp"
#include "shapes/tap_handler.hpp"

namespace qv {

void Diamond::setShapeSpeed() {
    shapespeed = gameTime(engine(), plays) / 225.0f + 0.4f;
}

void Diamond::start() {
    startShape();
    s = gameObject().sprite();
    hidden = false;
    // The spawner has just put the diamond on its spawn point, so these keep their values.
    Vec3 p = myTransform->position();
    xconstant = p.x;
    yconstant = p.y;
    // Again, now with the real "plays": the first activation used the default 0.
    setShapeSpeed();
}

void Diamond::update() {
    float dt = engine().deltaTime();
    // A third of a square's step; the factor goes last so the product rounds as it always has.
    xdisplacement = shapespeed * dt * xconstant * -0.33f;
    ydisplacement = shapespeed * dt * yconstant * -0.33f;
    stepAndSpin(*myTransform, xdisplacement, ydisplacement, dt);
    checkHide();
}

void Diamond::prepareFlight(Vec3 at) {
    setShapeSpeed();
}

void Diamond::checkHide() {
    Vec3 p = myTransform->position();
    xPositionAbs = absolute(p.x);
    yPositionAbs = absolute(p.y);
    xConstantAbs = absolute(xconstant);
    yConstantAbs = absolute(yconstant);
    double x = xPositionAbs, y = yPositionAbs, cx = xConstantAbs, cy = yConstantAbs;

    // With r the share of the way still to go: visible for r in [0.75, 1] (whatever state it
    // had stays), hidden in (0.6, 0.75), visible in [0.4, 0.6], hidden in (0.25, 0.4), and
    // visible from 0.25 in. A spawn coordinate of 0 passes its axis's test on every band.
    if (x <= cx && x >= 0.75 * cx && y <= cy && y >= 0.75 * cy) return;
    if (x >= 0.4 * cx && x <= 0.6 * cx && y >= 0.4 * cy && y <= 0.6 * cy)
        setHidden(false);
    else if (x <= 0.25 * cx && y <= 0.25 * cy)
        setHidden(false);
    else
        setHidden(true);
}

void Diamond::setHidden(bool hide) {
    // The renderer is switched only when the flag disagrees, so the two never drift apart.
    if (hidden == hide) return;
    if (s) s->setEnabled(!hide);
    hidden = hide;
    engine()
        .trace()
        .event("blink")
        .field("slot", slot)
        .field("hidden", hidden)
        .field("game_time", gameTime(engine(), plays));
}

}  // namespace qv
