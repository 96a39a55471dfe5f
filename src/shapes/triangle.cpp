#include "shapes/triangle.hpp"

#include <cmath>

#include "gamecore/game_time.hpp"
#include "gamecore/preference_keys.hpp"
#include "platform/engine.hpp"
#include "platform/scene.hpp"
#include "platform/services/preference_store.hpp"
#include "shapes/shape_motion.hpp"
#include "shapes/tap_handler.hpp"

namespace qv {

void Triangle::setTriangleProperties(float xconstant, float yconstant) {
    float t = gameTime(engine(), plays);
    jump = 1;
    shapespeed = t / 225.0f + 0.4f;
    originalradiussquared = yconstant * yconstant + xconstant * xconstant;
    originalradius = float(std::sqrt(double(originalradiussquared)));
}

void Triangle::start() {
    startShape();
    Vec3 p = myTransform->position();
    xconstant = p.x;
    yconstant = p.y;
    // Again, now with the real "plays": the first activation used the default 0.
    setTriangleProperties(xconstant, yconstant);
}

void Triangle::update() {
    float dt = engine().deltaTime();
    xdisplacement = shapespeed * dt * xconstant * -0.33f;
    ydisplacement = shapespeed * dt * yconstant * -0.33f;
    stepAndSpin(*myTransform, xdisplacement, ydisplacement, dt);
    checkJump();
}

void Triangle::prepareFlight(Vec3 at) {
    setTriangleProperties(at.x, at.y);
}

void Triangle::checkJump() {
    Vec3 p = myTransform->position();
    xPositionAbs = absolute(p.x);
    yPositionAbs = absolute(p.y);
    xConstantAbs = absolute(xconstant);
    yConstantAbs = absolute(yconstant);
    double x = xPositionAbs, y = yPositionAbs, cx = xConstantAbs, cy = yConstantAbs;
    // The first frame with at most 66% of the way left, then the first with at most 33%. After a
    // jump the share left on the new line is d / R, just under the threshold it crossed, so the
    // count carries on from where the triangle was.
    if (0.66 * cx >= x && 0.66 * cy >= y && jump == 1)
        jumpTriangle();
    else if (0.33 * cx >= x && 0.33 * cy >= y && jump == 2)
        jumpTriangle();
}

void Triangle::jumpTriangle() {
    Vec3 p = myTransform->position();
    float d = float(std::sqrt(double(p.y * p.y + p.x * p.x)));
    int deg = engine().random().range(0, 360);
    // Radians with pi taken as 3.14159.
    float theta = float(double(float(deg) / 180.0f) * 3.14159);
    float c = std::cos(theta), s = std::sin(theta);
    // A jump, not a flight: the triangle vanishes here and reappears there.
    myTransform->setPosition({d * c, d * s, 0});
    ++jump;
    xconstant = c * originalradius;
    yconstant = s * originalradius;
    engine()
        .trace()
        .event("jump")
        .field("slot", slot)
        .field("jump", jump)
        .field("x", d * c)
        .field("y", d * s)
        .field("game_time", gameTime(engine(), plays));
}

}  // namespace qv
