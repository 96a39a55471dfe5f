#include "platform/sdl/window/present_pacer.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace qv::sdl {
namespace {

struct Pace {
    double stepsPerSecond;
    int target;
    double jitter;  // each step comes up to this many seconds early or late
    int shown;      // frames shown in ten seconds, give or take one
};

TEST(PresentPacer, ShowsAtMostTheTargetRateWhateverTheStepRate) {
    const Pace paces[] = {
        {120, 60, 0, 600},      {60, 60, 0.0005, 600}, {60, 30, 0, 300},   {240, 60, 0, 600},
        {144, 60, 0.0003, 600}, {60, 0, 0, 600},       {120, -1, 0, 1200}, {30, 60, 0, 300},
    };
    for (const Pace& p : paces) {
        SCOPED_TRACE(::testing::Message() << p.stepsPerSecond << " steps, target " << p.target);
        PresentPacer pacer;
        pacer.setRate(p.target);
        int shown = 0;
        int steps = int(10 * p.stepsPerSecond);
        for (int i = 0; i < steps; ++i) {
            double now = 5.0 + i / p.stepsPerSecond + p.jitter * std::sin(i * 1.7);
            if (!pacer.due(now)) continue;
            pacer.presented(now);
            ++shown;
        }
        EXPECT_NEAR(shown, p.shown, 1);
    }
}

TEST(PresentPacer, AfterAStallItDoesNotCatchUpWithABurst) {
    PresentPacer pacer;
    pacer.setRate(60);
    ASSERT_TRUE(pacer.due(0));
    pacer.presented(0);
    EXPECT_FALSE(pacer.due(0.5 / 60));
    // A second without a frame, then steps at 120 a second: one frame, then every other step.
    ASSERT_TRUE(pacer.due(1.0));
    pacer.presented(1.0);
    EXPECT_FALSE(pacer.due(1.0 + 1.0 / 120));
    EXPECT_TRUE(pacer.due(1.0 + 2.0 / 120));
}

}  // namespace
}  // namespace qv::sdl
