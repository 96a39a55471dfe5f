// The dot's medal check: bronze, silver and gold at 60, 120 and 180 whole seconds of game time,
// each shown and sounded once per game, and announced once per installation.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/how_to_play.hpp"
#include "scene_pieces.hpp"
#include "support/engine_fixture.hpp"

namespace qv {
namespace {

using testing::hasField;
using testing::quoted;

void medalScene(Scene& scene) {
    testing::addDot(scene);
    testing::addMedals(scene);
}

class DotMedalsTest : public ::testing::Test {
  protected:
    void SetUp() override { testing::sceneOptions = {}; }
    Scene& open(int plays) {
        f.store.setInt("plays", plays);
        return f.open("game", medalScene);
    }
    int startedCount(std::string_view clip) const {
        return int(std::count(f.audio.started.begin(), f.audio.started.end(), clip));
    }
    bool shown(std::string_view tag) {
        return f.engine->scene()->findWithTag(tag)->sprite()->enabled();
    }

    testing::EngineFixture f;
};

TEST_F(DotMedalsTest, EachMedalComesOnTheFrameThatReachesItsWholeSecond) {
    struct Threshold {
        const char* tag;
        const char* sound;
        const char* flag;
        int frame;  // the first frame whose game time truncates to the threshold
    };
    const Threshold medals[] = {{"Bronze", "bronzeSound", "earnedBronze", 3600},
                                {"Silver", "silverSound", "earnedSilver", 7200},
                                {"Gold", "goldSound", "earnedGold", 10800}};
    open(1);
    int frame = 0;
    for (const Threshold& m : medals) {
        SCOPED_TRACE(m.tag);
        f.steps(m.frame - 1 - frame);
        EXPECT_FALSE(shown(m.tag));
        EXPECT_EQ(startedCount(m.sound), 0);
        EXPECT_EQ(f.store.getInt(m.flag, 0), 0);
        f.steps(1);
        frame = m.frame;
        EXPECT_TRUE(shown(m.tag));
        EXPECT_EQ(startedCount(m.sound), 1);
        EXPECT_EQ(f.store.getInt(m.flag, 0), 1);
    }
    // Once per game: a minute more adds nothing.
    f.steps(3600);
    for (const Threshold& m : medals) EXPECT_EQ(startedCount(m.sound), 1) << m.tag;

    auto awarded = f.events("medal");
    ASSERT_EQ(awarded.size(), 3u);
    EXPECT_TRUE(hasField(awarded[0], "medal", quoted("Bronze")));
    EXPECT_TRUE(hasField(awarded[1], "medal", quoted("Silver")));
    EXPECT_TRUE(hasField(awarded[2], "medal", quoted("Gold")));
    EXPECT_TRUE(hasField(awarded[0], "game_time", "60"));
    EXPECT_EQ(f.analyticsStore.names,
              (std::vector<std::string>{"earnedBronze", "earnedSilver", "earnedGold"}));
}

TEST_F(DotMedalsTest, OneTimeEventsStoreTheFlagFirstAndGoOutOncePerInstall) {
    open(1);
    f.steps(3600);
    // The flag is written before the event is sent.
    auto it = std::find_if(f.lines.begin(), f.lines.end(), [](const std::string& l) {
        return l.find("\"event\":\"analytics\"") != std::string::npos;
    });
    ASSERT_NE(it, f.lines.end());
    EXPECT_TRUE(hasField(*it, "name", quoted("earnedBronze")));
    ASSERT_NE(it, f.lines.begin());
    EXPECT_TRUE(hasField(*(it - 1), "key", quoted("earnedBronze")));
    EXPECT_TRUE(hasField(*(it - 1), "value", "1"));

    // A later game on the same install shows and sounds bronze again but sends nothing.
    f.engine->loadScene("game");
    f.steps(3601);
    EXPECT_EQ(f.events("medal").size(), 2u);
    EXPECT_EQ(startedCount("bronzeSound"), 2);
    EXPECT_TRUE(shown("Bronze"));
    EXPECT_EQ(f.events("analytics").size(), 1u);
}

TEST_F(DotMedalsTest, FirstPlayCountsTheMedalsFromTheTutorialTap) {
    open(0);
    f.steps(600);  // ten seconds looking at the tutorial
    HowToPlay::tapped(*f.engine) = true;
    f.steps(3599);  // the tap's frame and 59.97 s after it
    EXPECT_TRUE(f.events("medal").empty());
    f.steps(3);
    EXPECT_EQ(f.events("medal").size(), 1u);
    EXPECT_TRUE(shown("Bronze"));
}

}  // namespace
}  // namespace qv
