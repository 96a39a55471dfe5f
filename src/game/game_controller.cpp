#include "game/game_controller.hpp"

#include "game/how_to_play.hpp"
#include "gamecore/game_time.hpp"
#include "gamecore/preference_keys.hpp"
#include "platform/engine.hpp"
#include "platform/services/preference_store.hpp"
#include "shapes/circle.hpp"
#include "shapes/diamond.hpp"
#include "shapes/square.hpp"
#include "shapes/triangle.hpp"

namespace qv {

namespace {

template <class Shape>
void fillPool(Scene& scene, Template build, std::array<Shape*, GameController::poolSize>& pool,
              Vec3 at, float rotation) {
    if (!build) return;
    for (std::size_t i = 0; i < pool.size(); ++i) {
        GameObject& object = scene.instantiate(build, at, rotation);
        Shape* shape = object.getBehaviour<Shape>();
        pool[i] = shape;
        if (!shape) continue;
        // A disabled behaviour marks a free slot; the object itself stays active, parked.
        shape->setEnabled(false);
        shape->slot = int(i);
    }
}

// The lowest free slot, enabled and moved to the spawn point; none when all are in play.
template <class Shape>
Shape* takeShape(std::array<Shape*, GameController::poolSize>& pool, Vec3 at) {
    for (Shape* shape : pool) {
        if (!shape || shape->enabled()) continue;
        shape->activate(at);
        return shape;
    }
    return nullptr;
}

}  // namespace

void GameController::awake() {
    rand = engine().random().fork();
}

void GameController::start() {
    if (!cam) cam = &scene().mainCamera();
    plays = engine().services().prefs->getInt(prefs::plays, 0);
    const Screen& screen = engine().screen();
    Vec3 corner = cam->screenToWorld({float(screen.width), float(screen.height), 0.0f});

    spawnPosition = {-100.0f, -100.0f, 0.0f};
    rotation = 0.0f;
    fillPool(scene(), square, squarePool, spawnPosition, rotation);
    fillPool(scene(), diamond, diamondPool, spawnPosition, rotation);
    fillPool(scene(), circle, circlePool, spawnPosition, rotation);
    fillPool(scene(), triangle, trianglePool, spawnPosition, rotation);

    // The circle template's sprite bounds, read from a fresh pooled circle (identity rotation,
    // the template's scale). Growing the view by one circle on every side puts each new shape
    // just outside the screen.
    Vec2 circleSize{};
    if (circlePool[0])
        if (SpriteRenderer* sprite = circlePool[0]->gameObject().sprite())
            circleSize = sprite->boundsSize();
    maxWidth = corner.x + circleSize.x;
    maxHeight = corner.y + circleSize.y;

    startRoutine(Spawn());
}

Routine GameController::Spawn() {
    while (true) {
        // A first play waits for the tutorial tap, checking once a second.
        if (plays > 0 || HowToPlay::tapped(engine())) {
            int edge = rand.range(1, 5);
            shape = shapeChoice();
            spawnFrequency = determineSpawnFrequency(shape);
            Random& uniform = engine().random();
            Vec3 point{};
            switch (edge) {
                case 1:
                    point = {uniform.range(-maxWidth, maxWidth), maxHeight, 0.0f};
                    break;
                case 2:
                    point = {maxWidth, uniform.range(-maxHeight, maxHeight), 0.0f};
                    break;
                case 3:
                    point = {uniform.range(-maxWidth, maxWidth), -maxHeight, 0.0f};
                    break;
                default:
                    point = {-maxWidth, uniform.range(-maxHeight, maxHeight), 0.0f};
                    break;
            }
            bool placed = activateShape(shape, point);
            engine()
                .trace()
                .event("spawn_step")
                .field("shape", shape)
                .field("edge", edge)
                .field("x", point.x)
                .field("y", point.y)
                .field("game_time", gameTime(engine(), plays))
                .field("wait", spawnFrequency)
                .field("placed", placed)
                .field("phase", phase_);
        }
        co_await waitSeconds(spawnFrequency);
    }
}

int GameController::shapeChoice() {
    const int s = int(gameTime(engine(), plays));
    const int m = s % 60;
    const int r = rand.range(1, 101);

    if (m == 55 && s >= 55 && !pauseStarted) {
        shape = noShapeCode;
        pauseTime = 0;
        pauseStarted = true;
        pauseTimeStarted = float(s);
        phase_ = "pause";
    } else if (pauseTime < 5) {
        // The step that brings pauseTime to 5 is still a pause step.
        pauseTime = float(s) - pauseTimeStarted;
        phase_ = "pause";
    } else if (m == 0 && s >= 60 && !swarmStarted) {
        // Only a swarm start re-arms the pause: a minute whose second 60 had no step has
        // neither a swarm nor, at second 55 of the next minute, a pause.
        pauseStarted = false;
        swarmStarted = true;
        swarmTime = 0;
        pauseTime = 5;
        swarmTimeStarted = float(s);
        shape = pick(r);
        phase_ = "swarm";
    } else if (swarmTime < 10) {
        // The whole swarm keeps the kind it started with.
        swarmTime = float(s) - swarmTimeStarted;
        phase_ = "swarm";
    } else {
        swarmTime = 10;
        swarmStarted = false;
        shape = pick(r);
        phase_ = "normal";
    }
    return shape;
}

float GameController::determineSpawnFrequency(int code) {
    // Diamonds and circles take longer to reach the dot, so they come a little less often.
    const bool slowKind = code == diamondCode || code == circleCode;
    if (swarmStarted)
        spawnFrequency = slowKind ? 0.3f : 0.25f;
    else
        spawnFrequency = slowKind ? 0.48f : 0.4f;
    return spawnFrequency;
}

bool GameController::activateShape(int code, Vec3 at) {
    const float g = gameTime(engine(), plays);
    std::string_view kind;
    int slot = -1;
    switch (code) {
        case squareCode:
            if (Square* s = takeShape(squarePool, at)) {
                kind = "square";
                slot = s->slot;
            }
            break;
        case diamondCode:
            if (Diamond* d = takeShape(diamondPool, at)) {
                kind = "diamond";
                slot = d->slot;
            }
            break;
        case circleCode:
            if (Circle* c = takeShape(circlePool, at)) {
                kind = "circle";
                slot = c->slot;
            }
            break;
        case triangleCode:
            if (Triangle* t = takeShape(trianglePool, at)) {
                kind = "triangle";
                slot = t->slot;
            }
            break;
        default:
            return false;
    }
    // A full pool loses the step: nothing is queued for later.
    if (slot < 0) return false;
    engine()
        .trace()
        .event("spawn")
        .field("kind", kind)
        .field("slot", slot)
        .field("x", at.x)
        .field("y", at.y)
        .field("game_time", g)
        .field("phase", phase_);
    return true;
}

int GameController::pick(int roll) {
    if (roll <= 25) return squareCode;
    if (roll <= 50) return diamondCode;
    if (roll <= 75) return circleCode;
    return triangleCode;
}

}  // namespace qv
