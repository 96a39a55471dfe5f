// The home screen's numbers and medals: the stored best, the last finished game of this process,
// and the medals of the best time.
#include "art/pictures.hpp"
#include "gamecore/cross_scene_information.hpp"
#include "menu_test_support.hpp"
#include "menus/best_num.hpp"
#include "menus/home_medals.hpp"
#include "menus/time_num.hpp"

namespace qv {
namespace {

// Each text starts as "unset" and each medal's sprite starts disabled, so a "0" or a visible medal
// in a test can only come from the behaviours. The three medals share one picture because the
// tests read only whether the sprite is enabled.
void statsScene(Scene& s) {
    GameObject& best = s.createObject("Best");
    best.setTag("BestText");
    best.addBehaviour<BestNum>().bestText = &best.addText("unset", 60);
    GameObject& last = s.createObject("Last");
    last.setTag("LastText");
    last.addBehaviour<TimeNum>().timeText = &last.addText("unset", 60);
    for (const char* tag : {"Bronze", "Silver", "Gold"}) {
        GameObject& medal = s.createObject(tag);
        medal.setTag(tag);
        medal.addSprite(pictures::medalBronze, {0.8f, 0.8f}, {}).setEnabled(false);
    }
    s.createObject("HomeMedals").addBehaviour<HomeMedals>();
}

class HomeStatisticsTest : public testing::MenuTest {
  protected:
    // Builds the scene anew on the same engine, so what the engine and the store hold carries over
    // from one call to the next within a test.
    Scene& home() { return f.open("home", statsScene); }
    // Neither lookup checks for null, so a tag passed here must be one that statsScene sets.
    const std::string& text(const char* tag) { return scene().findWithTag(tag)->text()->text; }
    bool shown(const char* tag) { return scene().findWithTag(tag)->sprite()->enabled(); }
};

TEST_F(HomeStatisticsTest, AFreshInstallShowsZerosAndStoresTheFirstBest) {
    ASSERT_FALSE(f.store.hasKey("bestTime"));
    home();
    EXPECT_EQ(text("BestText"), "0");
    EXPECT_EQ(text("LastText"), "0");
    EXPECT_TRUE(f.store.hasKey("bestTime"));
    // The fallback "missing" tells a stored "0" from an absent key.
    EXPECT_EQ(f.store.getString("bestTime", "missing"), "0");
    for (const char* medal : {"Bronze", "Silver", "Gold"}) EXPECT_FALSE(shown(medal)) << medal;
}

TEST_F(HomeStatisticsTest, AStoredBestIsShownAsItIsAndNotWrittenAgain) {
    f.store.setString("bestTime", "75");
    home();
    EXPECT_EQ(text("BestText"), "75");
    // The setString above goes straight to the store and leaves no "pref" line, so an empty list
    // means that opening the screen wrote nothing.
    EXPECT_TRUE(f.events("pref").empty());
}

TEST_F(HomeStatisticsTest, TheLastTimeIsTheLastFinishedGameOfThisProcess) {
    struct Case {
        bool fromGameScene;
        std::optional<std::string> homeTimeText;
        const char* shown;
    } cases[] = {
        {false, std::nullopt, "0"},
        // Only the flag says whether a game ended; a text alone is not shown.
        {false, "42", "0"},
        {true, "30", "30"},
        {true, "0", "0"},
    };
    for (const Case& c : cases) {
        // The cases share one engine, so each pass sets both values or it would inherit those of
        // the case before. Assigning through the reference lets nullopt clear the text.
        CrossSceneInformation::setFromGameScene(*f.engine, c.fromGameScene);
        CrossSceneInformation::homeTimeText(*f.engine) = c.homeTimeText;
        home();
        EXPECT_EQ(text("LastText"), c.shown) << c.homeTimeText.value_or("(none)");
    }
}

TEST_F(HomeStatisticsTest, TheLastTimeStaysForTheRestOfTheRun) {
    CrossSceneInformation::setHomeTimeText(*f.engine, "30");
    CrossSceneInformation::setFromGameScene(*f.engine, true);
    home();
    // Leaving home discards its text objects. The second home() starts from "unset" again, so "30"
    // shows that the first display used up neither the flag nor the text.
    f.open("songChoice", testing::emptyScene);
    home();
    EXPECT_EQ(text("LastText"), "30");
}

// The rows sit on both sides of each limit: 59 earns nothing and 60 bronze, 119 still bronze and
// 120 adds silver, 179 still silver and 180 adds gold. A higher medal leaves the lower ones shown.
TEST_F(HomeStatisticsTest, TheMedalsFollowTheBestTimeAsANumber) {
    struct Case {
        std::optional<const char*> best;
        bool bronze, silver, gold;
    } cases[] = {
        {std::nullopt, false, false, false},
        {"0", false, false, false},
        {"59", false, false, false},
        {"60", true, false, false},
        {"119", true, false, false},
        {"120", true, true, false},
        {"179", true, true, false},
        {"180", true, true, true},
        // Compared as numbers: "1000" is past every threshold though it sorts before "60".
        {"1000", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.best.value_or("(no key)"));
        // A new store drops the previous row's best, so a row without a value really starts with
        // no key, wherever it stands in the table.
        f.store = MemoryPreferenceStore();
        if (c.best) f.store.setString("bestTime", *c.best);
        home();
        EXPECT_EQ(shown("Bronze"), c.bronze);
        EXPECT_EQ(shown("Silver"), c.silver);
        EXPECT_EQ(shown("Gold"), c.gold);
    }
}

// The best of 75 lies between 60 and 120 and earns bronze alone, while the last game's 30 would
// earn nothing, so a visible bronze proves which number was used.
TEST_F(HomeStatisticsTest, MedalsFollowTheBestNotTheLastGame) {
    f.store.setString("bestTime", "75");
    CrossSceneInformation::setHomeTimeText(*f.engine, "30");
    CrossSceneInformation::setFromGameScene(*f.engine, true);
    home();
    EXPECT_EQ(text("BestText"), "75");
    EXPECT_EQ(text("LastText"), "30");
    EXPECT_TRUE(shown("Bronze"));
    EXPECT_FALSE(shown("Silver"));
}

}  // namespace
}  // namespace qv
