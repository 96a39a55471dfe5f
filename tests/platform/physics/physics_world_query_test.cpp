#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "physics_test_world.hpp"

namespace qv::physics {
namespace {

using namespace test;

using Found = std::vector<std::uint64_t>;

Found sorted(Found v) {
    std::sort(v.begin(), v.end());
    return v;
}

class QueryPointTest : public ::testing::Test {
  protected:
    Found at(float x, float y) {
        Found out{999};  // stale content must not survive the query
        world.queryPoint(x, y, out);
        return sorted(out);
    }
    PhysicsWorld world;
};

TEST_F(QueryPointTest, FindsBodiesByTheirRealOutline) {
    addBox(world, 1, 1, 1, shapeLayer, 0.5f, 0.7854f);  // a diamond reaching 0.707 along the axes
    addCircle(world, 2, -2, 0, shapeLayer, 0.5f);
    world.createBody({.shape = BoxShape{0.2f, 0.2f, 0, 1}, .userData = 3, .x = 3, .y = 0});

    struct Case {
        float x, y;
        Found expected;
    } cases[] = {
        {1, 1, {1}},      {1.65f, 1, {1}},
        {1, 0.35f, {1}},  {1.45f, 1.45f, {}},  // inside the unrotated box, outside the diamond
        {-2, 0.45f, {2}}, {-2.4f, 0.4f, {}},   // inside the circle's square, outside the circle
        {3, 1, {3}},      {3, 0, {}},          // the offset box sits above its body
        {10, 10, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(at(c.x, c.y), c.expected) << c.x << "," << c.y;
}

TEST_F(QueryPointTest, FindsEveryBodyUnderThePointWhateverItsLayer) {
    world.setLayerCollision(4, 7, false);
    addBox(world, 1, 0, 0, 4);
    addBox(world, 2, 0.1f, 0, 7);
    addCircle(world, 3, -0.1f, 0, 31);
    EXPECT_EQ(at(0, 0), (Found{1, 2, 3}));
}

TEST_F(QueryPointTest, DisabledBodiesAreNotFound) {
    addBox(world, 1, 0, 0);
    BodyId b = addBox(world, 2, 0, 0);
    world.setEnabled(b, false);
    EXPECT_EQ(at(0, 0), Found{1});
    world.setEnabled(b, true);
    EXPECT_EQ(at(0, 0), (Found{1, 2}));
}

TEST_F(QueryPointTest, SeesBodiesWhereTheyWereLastPutWithoutAStep) {
    BodyId b = addBox(world, 1, 0, 0);
    world.step(1.0f / 60);
    world.setTransform(b, 5, 5, 0);
    EXPECT_EQ(at(0, 0), Found{});
    EXPECT_EQ(at(5, 5), Found{1});
}

TEST_F(QueryPointTest, SweptBodyIsFoundByItsBoxNotItsFlight) {
    BodyId bullet = addBullet(world, 9, -2, 0);
    world.step(1.0f / 60);
    world.setTransform(bullet, 2, 0, 0);
    world.step(1.0f / 60);
    EXPECT_EQ(at(0, 0), Found{});
    EXPECT_EQ(at(2.3f, 0), Found{9});
}

class CircleCastTest : public ::testing::Test {
  protected:
    PhysicsWorld world;
};

TEST_F(CircleCastTest, HitsTheNearEdgeOfABodyAhead) {
    addBox(world, 1, 5, 0);
    // Direction length does not matter; the fraction is of `distance`.
    for (float dx : {1.0f, 3.0f}) {
        auto hit = world.circleCast(0, 0, 0.1f, dx, 0, 10, shapeLayer);
        ASSERT_TRUE(hit) << dx;
        EXPECT_EQ(hit->userData, 1u);
        // The circle's edge meets the box's face at x = 4.75 when its centre is at 4.65.
        EXPECT_NEAR(hit->fraction, 0.465f, 0.003f);
        EXPECT_NEAR(hit->pointX, 4.75f, 0.02f);
        EXPECT_NEAR(hit->pointY, 0.0f, 0.02f);
    }
}

TEST_F(CircleCastTest, HitsACircleAlongAnyDirection) {
    addCircle(world, 1, 0, 4, shapeLayer, 0.25f);
    auto hit = world.circleCast(0, 0, 0.1f, 0, 1, 8, shapeLayer);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->fraction, 3.65f / 8, 0.003f);
    EXPECT_NEAR(hit->pointY, 3.75f, 0.02f);
}

TEST_F(CircleCastTest, MissesWhenThePathPassesFartherThanTheRadius) {
    addBox(world, 1, 5, 0.5f);  // its lower face lies at y = 0.25
    EXPECT_FALSE(world.circleCast(0, 0, 0.2f, 1, 0, 10, shapeLayer));
    EXPECT_TRUE(world.circleCast(0, 0, 0.3f, 1, 0, 10, shapeLayer));
    // Too short to get there, or going the other way.
    EXPECT_FALSE(world.circleCast(0, 0.5f, 0.1f, 1, 0, 4.5f, shapeLayer));
    EXPECT_FALSE(world.circleCast(0, 0.5f, 0.1f, -1, 0, 10, shapeLayer));
}

TEST_F(CircleCastTest, StartInsideABodyHitsAtFractionZero) {
    addBox(world, 1, 5, 0);
    addBox(world, 2, 7, 0);
    auto hit = world.circleCast(5.1f, 0.1f, 0.1f, 1, 0, 10, shapeLayer);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->userData, 1u);
    EXPECT_EQ(hit->fraction, 0.0f);
    EXPECT_FLOAT_EQ(hit->pointX, 5.1f);
    EXPECT_FLOAT_EQ(hit->pointY, 0.1f);
    // Overlapping by the radius alone counts too, and a cast of no length still finds it.
    auto touching = world.circleCast(4.7f, 0, 0.1f, 0, 0, 0, shapeLayer);
    ASSERT_TRUE(touching);
    EXPECT_EQ(touching->fraction, 0.0f);
}

TEST_F(CircleCastTest, OnlyTheAskedLayerCounts) {
    addBox(world, 1, 3, 0, 1);
    addBox(world, 2, 6, 0, 0);
    auto hit = world.circleCast(0, 0, 0.1f, 1, 0, 10, 0);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->userData, 2u);
    EXPECT_EQ(world.circleCast(0, 0, 0.1f, 1, 0, 10, 1)->userData, 1u);
    EXPECT_FALSE(world.circleCast(0, 0, 0.1f, 1, 0, 10, 2));
    EXPECT_FALSE(world.circleCast(0, 0, 0.1f, 1, 0, 10, 32));
}

TEST_F(CircleCastTest, ReturnsTheNearestOfSeveral) {
    // Created far first, so the answer cannot come from creation order.
    addBox(world, 1, 0, 6);
    addCircle(world, 2, 0.2f, 3);
    addBox(world, 3, 0, 9);
    auto hit = world.circleCast(0, 0, 0.1f, 0, 1, 10, shapeLayer);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->userData, 2u);
    auto back = world.circleCast(0, 10, 0.1f, 0, -1, 10, shapeLayer);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->userData, 3u);
}

TEST_F(CircleCastTest, DisabledBodiesAreIgnored) {
    BodyId near = addBox(world, 1, 3, 0);
    addBox(world, 2, 6, 0);
    world.setEnabled(near, false);
    EXPECT_EQ(world.circleCast(0, 0, 0.1f, 1, 0, 10, shapeLayer)->userData, 2u);
}

// A circle's hop test: a ball of 0.25 swept past the dot's 0.25 trigger touches it when its path
// comes within the two radii, 0.5, of the dot's centre, and a path exactly 0.5 away touches
// (the trigger counts touching as a contact).
TEST_F(CircleCastTest, APathTouchesWhenItPassesWithinTheSumOfTheRadii) {
    addCircle(world, 1, 0, 0, shapeLayer, 0.25f);
    struct Pass {
        float miss;
        bool touches;
    };
    const Pass passes[] = {{0.49f, true}, {0.4999f, true}, {0.5f, true}, {0.51f, false}};
    for (const Pass& p : passes) {
        SCOPED_TRACE(p.miss);
        auto hit = world.circleCast(-5, p.miss, 0.25f, 1, 0, 100, shapeLayer);
        EXPECT_EQ(hit.has_value(), p.touches);
        if (!hit) continue;
        // First touch where the centre is 0.5 from the dot's centre, before it passes by.
        float x = -std::sqrt(std::max(0.25f - p.miss * p.miss, 0.0f));
        EXPECT_NEAR(hit->fraction, (x + 5) / 100, 1e-5);
        EXPECT_NEAR(std::hypot(hit->pointX, hit->pointY), 0.25f, 1e-4);
        // Along a slanted path too, short of exactly 0.5 (which rounding may tip either way).
        if (p.miss == 0.5f) continue;
        const float a = 0.6f, ux = std::cos(a), uy = std::sin(a);
        float ox = -5 * ux - p.miss * uy, oy = -5 * uy + p.miss * ux;
        EXPECT_TRUE(world.circleCast(ox, oy, 0.25f, ux, uy, 100, shapeLayer));
    }
    for (float miss : {0.51f, 0.5001f}) {
        const float a = 0.6f, ux = std::cos(a), uy = std::sin(a);
        float ox = -5 * ux - miss * uy, oy = -5 * uy + miss * ux;
        EXPECT_FALSE(world.circleCast(ox, oy, 0.25f, ux, uy, 100, shapeLayer)) << miss;
    }
}

}  // namespace
}  // namespace qv::physics
