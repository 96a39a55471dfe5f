// The quick medal behaviour: awards at 6, 12 and 18 whole seconds, whatever the dot does.
#include "game/game_medals.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "scene_pieces.hpp"
#include "support/engine_fixture.hpp"

namespace qv {
namespace {

using testing::hasField;
using testing::quoted;

// Runs the quick medal behaviour on its own and beside the dot, and reads the medal sprites, trace
// events, sounds and analytics names it leaves. The medal objects are built by a shared helper,
// and the dot has a later check of its own that awards the same medals.
void quickMedalScene(Scene& scene) {
    testing::addMedals(scene);
    scene.createObject("medals").addBehaviour<GameMedals>();
}

void quickMedalsWithDotScene(Scene& scene) {
    testing::addDot(scene);
    quickMedalScene(scene);
}

class GameMedalsTest : public ::testing::Test {
  protected:
    // The scene options are shared by all tests in the program, so they are reset before each one.
    void SetUp() override { testing::sceneOptions = {}; }
    int startedCount(std::string_view clip) const {
        return int(std::count(f.audio.started.begin(), f.audio.started.end(), clip));
    }
    testing::EngineFixture f;
};

TEST_F(GameMedalsTest, AwardsAtSixTwelveAndEighteenSeconds) {
    f.store.setInt("plays", 1);
    Scene& s = f.open("game", quickMedalScene);
    // Each threshold is a frame number: 6, 12 and 18 s at 60 frames a second.
    const std::pair<const char*, int> thresholds[] = {
        {"Bronze", 360}, {"Silver", 720}, {"Gold", 1080}};
    int frame = 0;
    for (auto [tag, at] : thresholds) {
        SCOPED_TRACE(tag);
        // Stops one frame short of the threshold, counting from the last one: 720 - 1 - 360 = 359
        // steps for silver.
        f.steps(at - 1 - frame);
        EXPECT_FALSE(s.findWithTag(tag)->sprite()->enabled());
        f.steps(1);
        frame = at;
        EXPECT_TRUE(s.findWithTag(tag)->sprite()->enabled());
    }
    f.steps(600);
    EXPECT_EQ(f.events("medal").size(), 3u);
    EXPECT_EQ(f.analyticsStore.names,
              (std::vector<std::string>{"earnedBronze", "earnedSilver", "earnedGold"}));
    EXPECT_EQ(startedCount("goldSound"), 1);
}

TEST_F(GameMedalsTest, WaitsForTheTutorialOnAFirstPlay) {
    f.store.setInt("plays", 0);
    f.open("game", quickMedalScene);
    // 1200 steps are 20 s, which would be past gold if the clock ran.
    f.steps(1200);  // no tap: the game time stays near -100000
    EXPECT_TRUE(f.events("medal").empty());
}

TEST_F(GameMedalsTest, TheDotsOwnCheckLaterOnlySoundsTheMedalAgain) {
    f.store.setInt("plays", 1);
    f.open("game", quickMedalsWithDotScene);
    f.steps(3600);  // 60 s: the dot's bronze
    auto awarded = f.events("medal");
    // Three quick awards plus the dot's bronze. That repeat plays its sound again but adds no
    // analytics name.
    ASSERT_EQ(awarded.size(), 4u);
    EXPECT_TRUE(hasField(awarded[3], "medal", quoted("Bronze")));
    EXPECT_TRUE(hasField(awarded[3], "source", quoted("checkGameMedals")));
    EXPECT_EQ(startedCount("bronzeSound"), 2);
    EXPECT_EQ(f.analyticsStore.names.size(), 3u);
}

}  // namespace
}  // namespace qv
