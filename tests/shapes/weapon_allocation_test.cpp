// A busy stretch of play with every shape kind, the star field and the weapon allocates nothing
// once each object has had its preparation.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "shapes/circle.hpp"
#include "shapes/diamond.hpp"
#include "shapes/square.hpp"
#include "shapes/triangle.hpp"
#include "support/allocation_counter.hpp"
#include "weapon_fixture.hpp"

namespace qv {
namespace {

class WeaponAllocationTest : public testing::WeaponTest {
  protected:
    static constexpr int perKind = 3;
    // Each kind on its own edge, so the bullets aimed at squares leave the others alone.
    const Vec3 squareSpawns[3] = {{7, 1, 0}, {7, -1.5f, 0}, {7, 0.3f, 0}};
    const Vec3 diamondSpawns[3] = {{-1, 4.2f, 0}, {2, 4.2f, 0}, {-4, 4.2f, 0}};
    const Vec3 circleSpawns[3] = {{-7, 1, 0}, {-7, -3, 0}, {-7, 3, 0}};
    const Vec3 triangleSpawns[3] = {{-2, -4.2f, 0}, {1, -4.2f, 0}, {-5, -4.2f, 0}};

    void SetUp() override {
        WeaponTest::SetUp();
        for (int i = 0; i < perKind; ++i) {
            squares[i] = &testing::pooled<Square>(*scene, testing::squareTemplate, i);
            diamonds[i] = &testing::pooled<Diamond>(*scene, testing::diamondTemplate, i);
            circles[i] = &testing::pooled<Circle>(*scene, testing::circleTemplate, i);
            triangles[i] = &testing::pooled<Triangle>(*scene, testing::triangleTemplate, i);
        }
    }
    // Puts every parked shape back on a spawn point, as the spawner would.
    void respawn(int round) {
        for (int i = 0; i < perKind; ++i) {
            int k = (round + i) % perKind;
            if (!squares[i]->enabled()) squares[i]->activate(squareSpawns[k]);
            if (!diamonds[i]->enabled()) diamonds[i]->activate(diamondSpawns[k]);
            if (!circles[i]->enabled()) circles[i]->activate(circleSpawns[k]);
            if (!triangles[i]->enabled()) triangles[i]->activate(triangleSpawns[k]);
        }
    }
    // A few frames of play: shapes moving and hopping, a tap at some shape, hits and explosions.
    void play(int frames) {
        for (int frame = 0; frame < frames; ++frame) {
            if (frame % 30 == 0) respawn(frame / 30);
            if (frame % 3 == 0) {
                Square* target = squares[(frame / 3) % perKind];
                tapAt(target->enabled() ? target->transform().position() : Vec3{-1, 2, 0});
            }
            f.steps(1);
        }
    }

    Square* squares[perKind]{};
    Diamond* diamonds[perKind]{};
    Circle* circles[perKind]{};
    Triangle* triangles[perKind]{};
};

TEST_F(WeaponAllocationTest, SteadyPlayAllocatesNothing) {
    // Every bullet and shape has its preparation (which reads the preference store) first.
    for (int i = 0; i < 20; ++i) tapAt({-1, float(i % 5) - 2, 0});
    play(600);
    for (const char* event : {"bullet", "hit", "blink", "jump"})
        EXPECT_GT(f.events(event).size(), 2u) << event;
    // The test's recorders keep what they see (trace lines, started clips); the game's own
    // services do not.
    f.trace.setLineListener(nullptr, nullptr);
    f.audio.started.reserve(f.audio.started.size() + 1000);
    f.audio.playing.reserve(100);
    long before = qv::allocationCount();
    play(600);
    EXPECT_EQ(qv::allocationCount() - before, 0);
}

}  // namespace
}  // namespace qv
