// The autopilot plays a simulated hour on odd screens and step rates: nothing in the game may
// loop without end (ctest's time limit stops a test that hangs), and every step is run. The tall
// narrow screens are where the circle can find no clear line for a hop.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "app/session.hpp"

namespace qv {
namespace {

struct Sweep {
    Screen screen;
    int fps;
};
void PrintTo(const Sweep& s, std::ostream* out) {
    *out << s.screen.width << "x" << s.screen.height << " at " << s.fps << " steps a second";
}

class OddScreens : public ::testing::TestWithParam<Sweep> {};

TEST_P(OddScreens, TheAutopilotPlaysASimulatedHour) {
    const Sweep& s = GetParam();
    RunOptions o;
    o.headless = true;
    o.autoplay = true;
    o.screen = s.screen;
    o.screenGiven = true;
    o.fps = s.fps;
    o.seconds = 3600;
    auto created = Session::create(o, {}, false);
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<Session>>(created));
    Session& session = *std::get<std::unique_ptr<Session>>(created);
    while (session.step()) {
    }
    EXPECT_EQ(session.finish(), 0);
    EXPECT_EQ(session.engine().frame(), std::uint64_t(3600) * std::uint64_t(s.fps));
}

std::string sweepName(const ::testing::TestParamInfo<Sweep>& info) {
    const Sweep& s = info.param;
    return std::to_string(s.screen.width) + "x" + std::to_string(s.screen.height) + "_at_" +
           std::to_string(s.fps);
}

INSTANTIATE_TEST_SUITE_P(Sweep, OddScreens,
                         ::testing::Values(Sweep{{16, 1000}, 60}, Sweep{{16, 4000}, 60},
                                           Sweep{{16, 16384}, 10}, Sweep{{16, 16384}, 60},
                                           Sweep{{16, 16384}, 1000}, Sweep{{16384, 16}, 10},
                                           Sweep{{16384, 16}, 60}, Sweep{{16384, 16}, 1000},
                                           Sweep{{100, 100}, 10}, Sweep{{100, 100}, 60},
                                           Sweep{{100, 100}, 1000}, Sweep{{1920, 1080}, 10},
                                           Sweep{{1920, 1080}, 1000}),
                         sweepName);

}  // namespace
}  // namespace qv
