// The square's straight flight at the dot.
#include "shapes/square.hpp"

#include <gtest/gtest.h>

#include "shape_scene.hpp"

namespace qv {
namespace {

using testing::EngineFixture;

class SquareTest : public ::testing::Test {
  protected:
    void SetUp() override { open(0); }
    void open(int plays) {
        f.store.setInt("plays", plays);
        scene = &f.open("square", testing::dotScene);
        square = &testing::pooled<Square>(*scene, testing::squareTemplate, 3);
    }

    Vec3 position() const { return square->transform().position(); }

    EngineFixture f;
    Scene* scene = nullptr;
    Square* square = nullptr;
};

TEST_F(SquareTest, FromNineThreeAtTheStartOfAGameMovesASixtiethOfItsWayPerFrame) {
    // Placed at the tutorial tap of a first play: game time 0, so shapespeed 0.4.
    testing::setGameTime(f, 0);
    square->activate({9, 3, 0});
    f.steps(1);
    EXPECT_FLOAT_EQ(square->shapespeed, 0.4f);
    EXPECT_NEAR(position().x, 9 - 0.06f, 1e-6);
    EXPECT_NEAR(position().y, 3 - 0.02f, 1e-6);
    EXPECT_EQ(position().z, 0);
    // 600 degrees a second, clockwise as seen by the camera.
    EXPECT_NEAR(square->transform().rotation(), -10.0f, 1e-4);
}

TEST_F(SquareTest, ReachesTheOriginTwoAndAHalfSecondsAfterActivation) {
    testing::setGameTime(f, 0);
    square->activate({9, 3, 0});
    f.steps(149);
    EXPECT_NEAR(position().x, 0.06f, 1e-4);
    EXPECT_NEAR(position().y, 0.02f, 1e-4);
    f.steps(1);
    EXPECT_NEAR(position().x, 0, 1e-4);
    EXPECT_NEAR(position().y, 0, 1e-4);
}

TEST_F(SquareTest, StaysOnTheLineThroughTheOriginWhateverTheSpawnPoint) {
    const Vec3 spawns[] = {{-8.1f, 4.4f, 0}, {2.5f, -4.4f, 0}, {8.1f, 0, 0}, {0, -4.4f, 0}};
    for (Vec3 spawn : spawns) {
        SCOPED_TRACE(::testing::Message() << spawn.x << ", " << spawn.y);
        testing::setGameTime(f, 0);
        square->activate(spawn);
        for (int i = 0; i < 60; ++i) {
            f.steps(1);
            Vec3 p = position();
            // Same share of the way left on both axes.
            EXPECT_NEAR(p.x * spawn.y, p.y * spawn.x, 1e-4);
        }
        square->setEnabled(false);
    }
}

class LaterPlaySquareTest : public SquareTest {
  protected:
    void SetUp() override { open(4); }
};

TEST_F(LaterPlaySquareTest, ASquarePlacedLaterIsFaster) {
    // A later play counts game time from the scene load, with no tutorial wait.
    f.steps(149);  // with the build frame, 150 frames: 2.5 s
    square->activate({9, 3, 0});
    f.steps(1);
    EXPECT_FLOAT_EQ(square->shapespeed, 2.5f / 225.0f + 0.4f);
}

}  // namespace
}  // namespace qv
