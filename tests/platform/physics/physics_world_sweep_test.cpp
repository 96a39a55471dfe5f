#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "physics_test_world.hpp"

namespace qv::physics {
namespace {

using namespace test;

constexpr float bulletSpeed = 84.85f;  // 1.414 units per step at 60 fps, 2.83 at 30

enum class Target { Box, Circle };
enum class Bullet { Box, Circle };

struct Flight {
    int fps;
    float heading;  // radians
    float phase;    // where the target falls between two sampled bullet positions, 0..1
    Target target;
    Bullet bullet;
    float sideways = 0;  // how far the path passes from the centre of the shape on it
    bool swept = true;
};

struct FlightResult {
    int onPath = 0;   // Begin contacts with the shape the bullet flies through
    int offPath = 0;  // Begin contacts with the shape 0.6 units beside the path
};

// Flies a bullet from 3 units before a shape to 3 units past it, one setTransform per step, with a
// second shape 0.6 units beside the path, the way the game moves its ray bullets.
FlightResult fly(const Flight& f) {
    PhysicsWorld world;
    useGameLayers(world);
    const float cx = 1.3f, cy = -0.7f;  // away from the origin so nothing lines up by accident
    const float ux = std::cos(f.heading), uy = std::sin(f.heading);
    const float nx = -uy, ny = ux;
    auto addTarget = [&](std::uint64_t user, float x, float y) {
        if (f.target == Target::Box)
            addBox(world, user, x, y, shapeLayer, 0.25f, 0.3f);
        else
            addCircle(world, user, x, y, shapeLayer, 0.25f);
    };
    addTarget(1, cx + f.sideways * nx, cy + f.sideways * ny);
    // Sideways offsets are measured to the line the bullet's centre follows.
    addTarget(2, cx + 0.6f * nx + 1.0f * ux, cy + 0.6f * ny + 1.0f * uy);

    const float stepLength = bulletSpeed / f.fps;
    const float start = -3.0f - f.phase * stepLength;
    auto at = [&](int k) {
        float s = start + k * stepLength;
        return std::pair{cx + s * ux, cy + s * uy};
    };
    Shape shape = f.bullet == Bullet::Box ? Shape{BoxShape{bulletHalfLength, bulletHalfWidth}}
                                          : Shape{CircleShape{bulletHalfWidth}};
    auto [x0, y0] = at(0);
    BodyId bullet = world.createBody({.shape = shape,
                                      .layer = bulletLayer,
                                      .userData = 9,
                                      .swept = f.swept,
                                      .x = x0,
                                      .y = y0,
                                      .angleRadians = f.heading});
    FlightResult result;
    const float dt = 1.0f / f.fps;
    for (int k = 0; start + k * stepLength < 4.0f; ++k) {
        auto [x, y] = at(k);
        world.setTransform(bullet, x, y, f.heading);
        world.step(dt);
        result.onPath += beginsBetween(world, 9, 1);
        result.offPath += beginsBetween(world, 9, 2);
    }
    return result;
}

std::string describe(const Flight& f) {
    return std::to_string(f.fps) + " fps, heading " + std::to_string(f.heading) + ", phase " +
           std::to_string(f.phase) + (f.target == Target::Box ? ", box" : ", circle") +
           (f.bullet == Bullet::Box ? " hit by a box" : " hit by a circle") + ", sideways " +
           std::to_string(f.sideways);
}

class SweptBulletTest : public ::testing::TestWithParam<int> {};

TEST_P(SweptBulletTest, MeetsEveryShapeOnItsPathOnceAndNoneBesideIt) {
    for (float heading : {0.0f, 0.5236f, 0.7854f, 2.0f, -2.6f, 3.1416f})
        for (float phase : {0.0f, 0.2f, 0.45f, 0.5f, 0.77f})
            for (Target target : {Target::Box, Target::Circle})
                for (Bullet bullet : {Bullet::Box, Bullet::Circle})
                    for (float sideways : {0.0f, 0.2f}) {
                        Flight f{GetParam(), heading, phase, target, bullet, sideways};
                        SCOPED_TRACE(describe(f));
                        FlightResult r = fly(f);
                        EXPECT_EQ(r.onPath, 1);
                        EXPECT_EQ(r.offPath, 0);
                    }
}

INSTANTIATE_TEST_SUITE_P(StepRates, SweptBulletTest, ::testing::Values(30, 60, 120, 144, 240),
                         [](const auto& info) { return std::to_string(info.param) + "fps"; });

// Without the sweep the same flights do jump over shapes, so the table above really tests the
// sweep and not lucky sampling.
TEST(UnsweptBulletTest, SkipsShapesBetweenTwoSteps) {
    int skipped = 0;
    for (float phase : {0.0f, 0.2f, 0.45f, 0.5f, 0.77f})
        for (Target target : {Target::Box, Target::Circle}) {
            Flight f{30, 0.5236f, phase, target, Bullet::Box, 0.0f, false};
            if (fly(f).onPath == 0) ++skipped;
        }
    EXPECT_GT(skipped, 0);
}

class SweptMovesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        useGameLayers(world);
        addBox(world, 1, 50, 50);  // halfway between the bullet's park and the screen centre
        bullet = addBullet(world, 9, 100, 100, 0.7854f);
        world.step(1.0f / 60);
    }
    PhysicsWorld world;
    BodyId bullet;
};

TEST_F(SweptMovesTest, FlightCoversTheWayButJumpsDoNot) {
    world.teleport(bullet, 0, 0, 0.7854f);
    world.step(1.0f / 60);
    EXPECT_TRUE(world.beginContacts().empty());

    world.setTransform(bullet, 100, 100, 0.7854f);
    world.step(1.0f / 60);
    EXPECT_EQ(beginsBetween(world, 9, 1), 1);
}

TEST_F(SweptMovesTest, EnablingStartsFromWhereTheBodyStands) {
    world.setEnabled(bullet, false);
    world.setTransform(bullet, 0, 0, 0.7854f);
    world.step(1.0f / 60);
    world.setEnabled(bullet, true);
    world.step(1.0f / 60);
    EXPECT_TRUE(world.beginContacts().empty());
}

TEST_F(SweptMovesTest, FlightAfterAJumpInTheSameFrameSweepsFromTheJump) {
    world.teleport(bullet, 49, 49, 0.7854f);
    world.setTransform(bullet, 51, 51, 0.7854f);
    world.step(1.0f / 60);
    EXPECT_EQ(beginsBetween(world, 9, 1), 1);
}

TEST_F(SweptMovesTest, StoppingShrinksTheSweepBackToTheBox) {
    world.teleport(bullet, 48, 48, 0.7854f);
    world.step(1.0f / 60);
    world.setTransform(bullet, 52, 52, 0.7854f);
    world.step(1.0f / 60);
    EXPECT_EQ(beginsBetween(world, 9, 1), 1);

    // Resting past the shape, the bullet no longer covers it; flying back is a new contact.
    world.step(1.0f / 60);
    world.setTransform(bullet, 48, 48, 0.7854f);
    world.step(1.0f / 60);
    EXPECT_EQ(beginsBetween(world, 9, 1), 1);
}

// One step's flight past three shapes lists them nearest first, whatever order they were made
// in, with how far into the flight each was met.
TEST(SweepOrderTest, ContactsOfOneFlightComeInTheOrderAlongIt) {
    for (Shape shape :
         {Shape{BoxShape{bulletHalfLength, bulletHalfWidth}}, Shape{CircleShape{0.12f}}}) {
        PhysicsWorld world;
        useGameLayers(world);
        addCircle(world, 3, 3.0f, 0.1f);
        addBox(world, 2, 2.2f, -0.1f);
        addCircle(world, 1, 1.4f, 0.0f);
        BodyId bullet = world.createBody(
            {.shape = shape, .layer = bulletLayer, .userData = 9, .swept = true, .x = 0});
        world.step(1.0f / 60);
        ASSERT_TRUE(world.beginContacts().empty());
        world.setTransform(bullet, 4.0f, 0, 0);
        world.step(1.0f / 60);
        auto contacts = world.beginContacts();
        ASSERT_EQ(contacts.size(), 3u);
        float before = -1;
        for (std::size_t i = 0; i < 3; ++i) {
            const ContactPair& c = contacts[i];
            EXPECT_EQ(c.a == 9 ? c.b : c.a, i + 1) << "contact " << i;
            EXPECT_GT(c.along, before);
            EXPECT_LT(c.along, 1.0f);
            before = c.along;
        }
        // The circle at 1.4 is first touched when the front of the bullet reaches 1.15.
        if (std::holds_alternative<CircleShape>(shape)) {
            EXPECT_NEAR(contacts[0].along, (1.4f - 0.25f - 0.12f) / 4.0f, 1e-3);
        }
    }
}

TEST(SweepOrderTest, ABodyThatJumpsBackOntoAShapeItTouchedMeetsItAgain) {
    PhysicsWorld world;
    useGameLayers(world);
    addBox(world, 1, 2.0f, 0);
    BodyId bullet = addBullet(world, 9, 0, 0);
    world.step(1.0f / 60);
    world.setTransform(bullet, 2.0f, 0, 0);
    world.step(1.0f / 60);
    ASSERT_EQ(beginsBetween(world, 9, 1), 1);
    // Parked and launched again between two steps: the world never saw it away.
    world.teleport(bullet, 100, -100, 0);
    world.teleport(bullet, 1.0f, 0, 0);
    world.setTransform(bullet, 2.0f, 0, 0);
    world.step(1.0f / 60);
    EXPECT_EQ(beginsBetween(world, 9, 1), 1);
}

}  // namespace
}  // namespace qv::physics
