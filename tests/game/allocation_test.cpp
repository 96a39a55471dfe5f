// A running game scene allocates nothing from frame to frame: the clock, the spin, the medal
// checks, the spawner's steps and its pools all reuse what the scene start made.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "art/pictures.hpp"
#include "game/game_controller.hpp"
#include "game/game_medals.hpp"
#include "scene_pieces.hpp"
#include "shapes/circle.hpp"
#include "shapes/diamond.hpp"
#include "shapes/square.hpp"
#include "shapes/triangle.hpp"
#include "support/allocation_counter.hpp"
#include "support/engine_fixture.hpp"
#include "support/test_layers.hpp"

namespace qv {
namespace {

template <class Shape>
void shapeTemplate(GameObject& o, const char* tag) {
    o.setTag(tag);
    o.setLayer(testing::GameLayers(o.scene()).shape);
    o.addSprite(pictures::square, {0.5f, 0.5f}, {});
    o.addCircleCollider(0.25f);
    o.addBehaviour<Shape>();
}
void squareTemplate(GameObject& o) {
    shapeTemplate<Square>(o, "square");
}
void diamondTemplate(GameObject& o) {
    shapeTemplate<Diamond>(o, "diamond");
}
void circleTemplate(GameObject& o) {
    shapeTemplate<Circle>(o, "circle");
}
void triangleTemplate(GameObject& o) {
    shapeTemplate<Triangle>(o, "triangle");
}

void runningGameScene(Scene& scene) {
    // Shapes fly through the dot here, so that the game runs on for minutes.
    scene.setLayerCollision(testing::GameLayers(scene).shape, testing::GameLayers(scene).centerdot,
                            false);
    scene.setLayerCollision(testing::GameLayers(scene).shape, testing::GameLayers(scene).shape,
                            false);
    testing::addDot(scene);
    testing::addMedals(scene);
    scene.createObject("medals").addBehaviour<GameMedals>();
    auto& spawner = scene.createObject("spawner").addBehaviour<GameController>();
    spawner.square = squareTemplate;
    spawner.diamond = diamondTemplate;
    spawner.circle = circleTemplate;
    spawner.triangle = triangleTemplate;
}

TEST(GameSceneAllocation, FramesOfARunningGameAllocateNothing) {
    testing::EngineFixture f;
    f.store.setInt("plays", 1);
    f.open("game", runningGameScene);
    // Past the quick medals: their flags, events and sounds go to the services, once.
    f.steps(60 * 20);
    // The fixture keeps each trace line as a string; a real trace writes into a fixed buffer.
    f.trace.setLineListener(nullptr, nullptr);
    long before = qv::allocationCount();
    f.steps(60 * 39);  // on through the pause at 55 s
    EXPECT_EQ(qv::allocationCount() - before, 0);

    f.steps(60 * 2);  // the dot's bronze at 60 s
    before = qv::allocationCount();
    f.steps(60 * 58);  // a swarm, a minute of play and the next pause
    EXPECT_EQ(qv::allocationCount() - before, 0);
}

}  // namespace
}  // namespace qv
