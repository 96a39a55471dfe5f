// The triangle's straight flight with two jumps to a new bearing.
#include "shapes/triangle.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "shape_scene.hpp"
#include "shapes/ray_bullet.hpp"

namespace qv {
namespace {

using testing::EngineFixture;

// Flies one pooled triangle towards the centre frame by frame and checks where its two jumps
// happen, where they land and how it moves afterwards. Each flight sets the game time, activates
// the triangle at a spawn point and then steps the engine. A jump is recognised by the trace,
// whose "jump" events grow by one in that frame, while positions come from the transform. Where
// the landing bearing matters, the engine's generator is reseeded between activation and the first
// jump, so the random draw is known in advance.
float distance(Vec3 p) {
    return std::hypot(p.x, p.y);
}

class TriangleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Stored before the scene opens, so that anything reading it during opening already sees
        // it.
        f.store.setInt("plays", 0);
        scene = &f.open("triangle", testing::dotScene);
        triangle = &testing::pooled<Triangle>(*scene, testing::triangleTemplate, 5);
    }

    Vec3 position() const { return triangle->transform().position(); }

    // One frame of the flight, noting a jump if one happened.
    struct Frame {
        Vec3 before, after;
        bool jumped;
    };
    Frame frame() {
        Vec3 before = position();
        // Counted before the step, so jumps from earlier flights still in the trace don't mark
        // this frame.
        std::size_t jumps = f.events("jump").size();
        f.steps(1);
        return {before, position(), f.events("jump").size() > jumps};
    }

    EngineFixture f;
    Scene* scene = nullptr;
    Triangle* triangle = nullptr;
};

// Reseeds the process generator so its next whole-degree draw is `deg`.
void nextBearing(Engine& engine, int deg) {
    // Tries seeds in turn until a fresh generator's first draw is deg. It relies on reseed(s)
    // giving the same sequence as Random(s), and on the jump making the next draw. A degree the
    // range can't yield would keep the loop running.
    for (std::uint64_t s = 1;; ++s) {
        Random r(s);
        if (r.range(0, 360) == deg) {
            engine.random().reseed(s);
            return;
        }
    }
}

TEST_F(TriangleTest, FromNineZeroJumpsAtTwoThirdsAndOneThirdOfTheWayAndNeverAgain) {
    testing::setGameTime(f, 0);
    triangle->activate({9, 0, 0});
    f.steps(1);
    EXPECT_FLOAT_EQ(triangle->originalradius, 9);
    EXPECT_FLOAT_EQ(triangle->originalradiussquared, 81);
    // 0.33 x 0.4 x 9 units a second.
    const float step = 0.4f / 60.0f * 9 * 0.33f;
    std::vector<Frame> jumps;
    // A frame covers 0.4 / 60 x 9 x 0.33 = 0.0198 units, so 9 units take about 455 frames; 600 is
    // just a bound.
    for (int i = 0; i < 600; ++i) {
        Frame fr = frame();
        if (fr.jumped) {
            jumps.push_back(fr);
            continue;
        }
        // Between jumps it closes in at the same speed, along its current line.
        EXPECT_NEAR(distance(fr.before) - distance(fr.after), step, 1e-4)
            << "frame " << i << " at " << distance(fr.before);
        // Within one step of the centre the next move could no longer shorten the distance by a
        // full step.
        if (distance(fr.after) < step) break;
    }
    ASSERT_EQ(jumps.size(), 2u);
    // Where it would have stood after this frame's move: the jump keeps that distance.
    for (int k = 0; k < 2; ++k) {
        // 0.66 x 9 and 0.33 x 9. The jump belongs to the first frame whose move reaches the
        // threshold: 154 steps leave 5.951, still outside, and 155 leave 5.931.
        const float threshold = k == 0 ? 5.94f : 2.97f;
        float moved = distance(jumps[k].before) - step;
        EXPECT_LE(moved, threshold + 1e-4f);
        EXPECT_GT(moved, threshold - step - 1e-4f);
        EXPECT_NEAR(distance(jumps[k].after), moved, 1e-4);
    }
    auto lines = f.events("jump");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(testing::number(lines[0], "jump"), 2);
    EXPECT_EQ(testing::number(lines[1], "jump"), 3);
    EXPECT_EQ(testing::number(lines[0], "slot"), 5);
    EXPECT_NEAR(*testing::number(lines[0], "x"), jumps[0].after.x, 1e-4);
    EXPECT_NEAR(*testing::number(lines[0], "y"), jumps[0].after.y, 1e-4);
}

TEST_F(TriangleTest, ABearingOfZeroPutsItOnThePositiveXAxisAimedFromTheSpawnDistance) {
    testing::setGameTime(f, 0);
    triangle->activate({-6, 6.5f, 0});
    const float r = std::sqrt(36.0f + 42.25f);
    nextBearing(*f.engine, 0);
    Frame fr{};
    for (int i = 0; i < 600 && !fr.jumped; ++i) fr = frame();
    ASSERT_TRUE(fr.jumped);
    EXPECT_GT(fr.after.x, 0);
    EXPECT_EQ(fr.after.y, 0);
    EXPECT_NEAR(distance(fr.after), 0.66f * r, 0.03f);
    // The new line is scaled by the spawn distance, about 8.846, and not by the 5.84 or so at
    // which the triangle now stands.
    EXPECT_FLOAT_EQ(triangle->xconstant, triangle->originalradius);
    EXPECT_FLOAT_EQ(triangle->xconstant, r);
    EXPECT_EQ(triangle->yconstant, 0);
}

TEST_F(TriangleTest, KeepsItsSpeedOnTheNewLine) {
    for (int deg : {37, 90, 181, 300}) {
        SCOPED_TRACE(deg);
        testing::setGameTime(f, 0);
        triangle->activate({8, -3, 0});
        nextBearing(*f.engine, deg);
        Frame last{}, fr{};
        for (int i = 0; i < 600 && !fr.jumped; ++i) {
            // Keeps the last plain frame before the jump, as the jump frame's own displacement is
            // mostly the hop.
            last = fr;
            fr = frame();
        }
        ASSERT_TRUE(fr.jumped);
        Frame next = frame();
        Vec3 before = last.after - last.before, after = next.after - next.before;
        EXPECT_NEAR(distance(after), distance(before), 1e-5);
        // It heads straight at the centre from the new bearing.
        float rad = float(deg) / 180.0f * 3.14159f;
        // Both sides go through atan2 so they share one range: 300 degrees compares as -60.
        EXPECT_NEAR(std::atan2(-after.y, -after.x), std::atan2(std::sin(rad), std::cos(rad)), 1e-3);
        triangle->setEnabled(false);
    }
}

TEST_F(TriangleTest, AReusedTriangleStartsAgainFromItsFirstJump) {
    testing::setGameTime(f, 0);
    triangle->activate({9, 0, 0});
    // The second jump comes after about 305 steps, and 450 stops just short of the centre.
    f.steps(450);
    ASSERT_EQ(f.events("jump").size(), 2u);
    rayBullet::returnShapeToPool(triangle->gameObject());
    ASSERT_FALSE(triangle->enabled());
    // Drops the first flight's events, so the count below is the second flight's alone.
    f.lines.clear();
    testing::setGameTime(f, 0);
    triangle->activate({0, -4.4f, 0});
    f.steps(450);
    auto lines = f.events("jump");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(testing::number(lines[0], "jump"), 2);
}

}  // namespace
}  // namespace qv
