/*
 * Runs a physics world through a loop shaped like a busy game frame and checks that it makes no
 * C++ allocations once warm. GameFrames holds the world, the body pools and a frame number that
 * carries over between runs, so the measured run goes on where the warm-up ended. Contacts and
 * cast hits are summed along the way as proof of activity.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "physics_test_world.hpp"
#include "support/allocation_counter.hpp"

namespace qv::physics {
namespace {

using namespace test;

// A busy game frame: shapes closing in on the dot, bullets fired through them and re-parked,
// pooled bodies unparked and parked, taps and aim casts.
class GameFrames {
  public:
    GameFrames() {
        useGameLayers(world);
        for (int i = 0; i < 15; ++i) shapes.push_back(addBox(world, 100 + i, -100, -100));
        for (int i = 0; i < 20; ++i) bullets.push_back(addBullet(world, 200 + i, 100, 100));
        // Room for all 35 bodies, so the query results need not grow this vector.
        found.reserve(64);
    }

    void run(int frames) {
        for (int n = 0; n < frames; ++n, ++frame) {
            for (int i = 0; i < 15; ++i) {
                // Offsets of 11 frames spread the shapes over a 150-frame cycle; at age 75 a shape
                // is halfway in, at radius 3.
                int age = (frame + i * 11) % 150;
                float a = 0.42f * i;
                float r = 6.0f * (1.0f - age / 150.0f);
                if (age == 0) world.teleport(shapes[i], r * std::cos(a), r * std::sin(a), 0);
                world.setTransform(shapes[i], r * std::cos(a), r * std::sin(a), 0.02f * frame);
            }
            for (int i = 0; i < 20; ++i) {
                // One bullet launches every fifth frame; it moves out 1.414 units a frame up to
                // age 11, then stays parked until its age wraps to 0.
                int age = (frame + i * 5) % 100;
                float a = 0.3f * i + 0.01f * frame;
                if (age == 0) {
                    world.teleport(bullets[i], 0, 0, a);
                    world.setEnabled(bullets[i], true);
                } else if (age == 12) {
                    world.setEnabled(bullets[i], false);
                    world.teleport(bullets[i], 100, 100, 0);
                } else if (age < 12) {
                    float d = 1.414f * age;
                    world.setTransform(bullets[i], d * std::cos(a), d * std::sin(a), a);
                }
            }
            world.step(1.0f / 60);
            contacts += world.beginContacts().size();
            world.queryPoint(std::cos(0.1f * frame), std::sin(0.1f * frame), found);
            if (world.circleCast(0, 0, 0.2f, std::cos(0.05f * frame), 1, 7, shapeLayer)) ++casts;
        }
    }

    PhysicsWorld world;
    std::vector<BodyId> shapes, bullets;
    std::vector<std::uint64_t> found;
    int frame = 0;
    std::size_t contacts = 0;
    int casts = 0;
};

TEST(PhysicsAllocationTest, SteadyFramesMakeNoCppAllocations) {
    GameFrames game;
    game.run(300);  // every pool goes round at least once

    std::size_t contactsBefore = game.contacts;
    long before = qv::allocationCount();
    // Four more shape cycles and six bullet cycles, from frame 300 on.
    game.run(600);
    EXPECT_EQ(qv::allocationCount() - before, 0);
    // The frames must have done real work for the count to mean anything.
    EXPECT_GT(game.contacts, contactsBefore);
    EXPECT_GT(game.casts, 0);
}

}  // namespace
}  // namespace qv::physics
