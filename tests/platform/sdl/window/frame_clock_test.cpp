#include "platform/sdl/window/frame_clock.hpp"

#include <gtest/gtest.h>

#include "platform/sdl/window/renderer_choice.hpp"

namespace qv::sdl {
namespace {

// Runs display frames at `hz` for `seconds` from `start` and counts the steps taken.
int stepsOver(FrameClock& clock, double start, double hz, double seconds) {
    int steps = 0;
    int frames = int(seconds * hz + 0.5);
    for (int i = 1; i <= frames; ++i) steps += clock.due(start + double(i) / hz);
    return steps;
}

TEST(FrameClock, StepsFollowTheClockNotTheDisplay) {
    for (double hz : {30.0, 60.0, 75.0, 120.0, 144.0, 240.0}) {
        FrameClock clock(60);
        clock.reset(10.0);
        int steps = clock.due(10.0) + stepsOver(clock, 10.0, hz, 10.0);
        // Ten seconds give 600 steps however often the display asks, give or take the one
        // due at the very end.
        EXPECT_NEAR(steps, 601, 1) << hz << " Hz";
    }
}

TEST(FrameClock, AStallRunsFourStepsAndDropsTheRest) {
    FrameClock clock(60);
    clock.reset(0);
    EXPECT_EQ(clock.due(0), 1);
    // The machine froze for a second: four steps catch up, the other 56 are dropped.
    EXPECT_EQ(clock.due(1.0), 4);
    EXPECT_EQ(clock.due(1.0), 0);
    EXPECT_EQ(clock.due(1.0 + 1.0 / 60 + 1e-6), 1);
    // A short hitch of two frames is made up in full.
    EXPECT_EQ(clock.due(1.0 + 3.0 / 60 + 1e-6), 2);
}

TEST(FrameClock, ResetAfterABreakLeavesNoBacklog) {
    FrameClock clock(60);
    clock.reset(0);
    EXPECT_EQ(clock.due(0) + stepsOver(clock, 0, 60, 1), 61);
    // The window was in the background for a minute.
    clock.reset(61.0);
    EXPECT_EQ(clock.due(61.0), 1);
    EXPECT_EQ(clock.due(61.0 + 0.5 / 60), 0);
    EXPECT_NEAR(clock.untilNext(61.0 + 0.5 / 60), 0.5 / 60, 1e-9);
}

TEST(RendererChoice, RecognisesCpuRasterizers) {
    struct Case {
        const char* glRenderer;
        bool software;
    };
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Mesa X11 swrast", true},
        {"Software Rasterizer", true},
        {"Google SwiftShader", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isSoftwareGl(c.glRenderer), c.software) << c.glRenderer;
}

}  // namespace
}  // namespace qv::sdl
