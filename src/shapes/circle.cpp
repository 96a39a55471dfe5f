#include "shapes/circle.hpp"

#include <algorithm>

#include "gamecore/game_time.hpp"
#include "gamecore/preference_keys.hpp"
#include "platform/engine.hpp"
#include "platform/scene.hpp"
#include "platform/services/preference_store.hpp"
#include "shapes/tap_handler.hpp"

namespace qv {

void Circle::setCircleProperties(float xconstantPassedIn, float yconstantPassedIn) {
    float t = gameTime(engine(), plays);
    killMove = 1;
    timeElapsed = 0;
    timePassed = t;
    firstMove = 1;
    secondMove = 1;
    thirdMove = 1;
    fourthMove = 1;
    // 1.8 s between hop pairs at the start, 1.3 s at 90 s, never under 0.3 s (from 270 s).
    shapespeed = std::max(t / -180.0f + 1.8f, 0.3f);
}

void Circle::start() {
    startShape();
    if (SpriteRenderer* sprite = gameObject().sprite()) {
        Vec2 bounds = sprite->boundsSize();
        circleWidth = bounds.x;
        circleHeight = bounds.y;
    }
    radius = circleWidth * 0.5f;
}

void Circle::update() {
    float dt = engine().deltaTime();
    timeElapsed += dt;
    Move();
    myTransform->rotate(dt * -600.0f);
}

void Circle::prepareFlight(Vec3 at) {
    setCircleProperties(at.x, at.y);
}

bool Circle::determineIfCrossedOverCenter() {
    // The sweep runs far past the target: a hop that stops short of the dot is refused too when
    // the dot lies further along its line, so no hop ever heads at the dot.
    const int centerdotLayer = engine().layer("centerdot");
    Vec3 p = myTransform->position();
    return scene()
        .circleCast({p.x, p.y}, radius, {xDisplacement, yDisplacement}, 100.0f, centerdotLayer)
        .has_value();
}

void Circle::Move() {
    const float te = timeElapsed;
    const double s = shapespeed;
    const int n = frameRateConstantConditional;
    // Earlier hops come first, so a hop whose start time falls inside the previous one waits
    // for it, and the dash waits for the fourth hop.
    if (te >= 0 && firstMove <= n)
        hopStep(firstMove);
    else if (double(te) >= 0.5 * s && secondMove <= n)
        hopStep(secondMove);
    else if (te >= shapespeed && thirdMove <= n)
        hopStep(thirdMove);
    else if (double(te) >= 1.5 * s && fourthMove <= n)
        hopStep(fourthMove);
    else if (te >= shapespeed + shapespeed)
        dashStep();
}

void Circle::hopStep(int& move) {
    // The target is drawn only when the hop starts, never in its other frames.
    if (move == 1) calculateNewPointAndDisplacement();
    ++move;
    Vec3 p = myTransform->position();
    myTransform->translate(
        {xDisplacement * frameRateConstant, yDisplacement * frameRateConstant, -p.z});
}

void Circle::dashStep() {
    Vec3 p = myTransform->position();
    if (killMove == 1) {
        killXDisplacement = p.x * frameRateConstant;
        killYDisplacement = p.y * frameRateConstant;
    }
    ++killMove;
    // Eight of these reach the origin; unstopped, the circle carries on the same way.
    myTransform->translate({-killXDisplacement, -killYDisplacement, -p.z});
}

void Circle::calculateNewPointAndDisplacement() {
    // A hop starts only from the spawn point or from a target whose approach passed the test,
    // so the circle never overlaps the dot here. On a common screen a clear line turns up in a
    // few draws; on a very narrow one every line from here may lead at the dot, so the draws are
    // bounded and the hop then stays on the point it stands on, the last one that passed.
    Vec3 p = myTransform->position();
    for (int tries = 0; tries < maxRedraws; ++tries) {
        float x = pickX();
        float y = pickY(x);
        xDisplacement = x - p.x;
        yDisplacement = y - p.y;
        if (!determineIfCrossedOverCenter()) return;
    }
    xDisplacement = 0;
    yDisplacement = 0;
}

float Circle::pickX() {
    int a = engine().random().range(0, engine().screen().width);
    return cam->screenToWorld({float(a), 0, 0}).x;
}

float Circle::pickY(float x) {
    Random& random = engine().random();
    const int height = engine().screen().height;
    int b = 0;
    if (x < -2 || x > 2) {
        b = random.range(0, height);
    } else if (random.range(0, 2) == 0) {
        // Above the dot's band: at least one circle height over the centre line.
        int lo = int(cam->worldToScreen({0, circleHeight, 0}).y);
        b = random.range(lo, height);
    } else {
        int hi = int(cam->worldToScreen({0, -circleHeight, 0}).y);
        b = random.range(0, hi);
    }
    return cam->screenToWorld({0, float(b), 0}).y;
}

}  // namespace qv
