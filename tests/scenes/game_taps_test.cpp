// Taps in the game scene as it is built: every tap in the play area fires, also one on the dot
// or on the tutorial square, which have no tap handler of their own.
#include <gtest/gtest.h>

#include "session_run.hpp"

namespace qv {
namespace {

using testing::eventLines;
using testing::number;
using testing::text;

// At 1920 x 1080 the view is 12.8 x 7.2 units, 150 pixels a unit, centred on (960, 540).
TEST(GameTaps, ATapOnTheDotOrTheTutorialSquareReachesTheStarFieldAndFires) {
    testing::TempDir dir("game_taps");
    // A first play: the panel's tap starts the game; then the tutorial square at (3.2, 1.4)
    // and the dot itself are tapped.
    RunOptions o;
    o.headless = true;
    o.scene = "game";
    o.seconds = 2;
    o.script = dir.write("taps.txt", "0.5 tap 960 277.5\n1 tap 1440 750\n1.5 tap 962 541\n");
    o.trace = dir.path / "trace.jsonl";
    testing::SessionRun run = testing::runSession(o);
    ASSERT_EQ(run.status, 0);
    auto taps = eventLines(run.trace, "tap");
    ASSERT_EQ(taps.size(), 3u);
    EXPECT_EQ(text(taps[0], "target"), "HowToPlay");
    EXPECT_EQ(text(taps[1], "target"), "Stars");
    EXPECT_EQ(text(taps[2], "target"), "Stars");
    auto shots = eventLines(run.trace, "bullet");
    ASSERT_EQ(shots.size(), 3u);
    EXPECT_NEAR(*number(shots[1], "angle"), 23.63, 0.05);  // atan2(1.4, 3.2)
    bool squareHit = false;
    for (auto& hit : eventLines(run.trace, "hit"))
        squareHit = squareHit || text(hit, "tag") == "HowToPlaySquare";
    EXPECT_TRUE(squareHit);
}

}  // namespace
}  // namespace qv
