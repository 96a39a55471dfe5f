// The orientation safety net: regaining focus forces landscape-left twice, 0.1 s apart; the back
// arrows first reload their own scene, the home screen's play button does not.
#include "menus/orientation_safety_net.hpp"

#include "menu_test_support.hpp"
#include "menus/back_arrow.hpp"
#include "menus/back_arrow_leaderboards.hpp"
#include "menus/play_button.hpp"
#include "music/clips.hpp"
#include "platform/audio_sink.hpp"

namespace qv {
namespace {

template <class B>
void carrierScene(Scene& s) {
    GameObject& o = s.createObject("Carrier");
    o.addAudio(clips::buttonClick, false);
    o.addBehaviour<B>();
}

class SafetyNetTest : public testing::MenuTest {
  protected:
    // Leaves the app and comes back; gives the frame that delivered the return.
    std::int64_t comeBack() {
        f.engine->input().focus(false);
        f.steps(1);
        f.steps(30);  // time stands still in the background
        f.engine->input().focus(true);
        std::int64_t frame = std::int64_t(f.engine->frame());
        f.steps(1);
        return frame;
    }
};

TEST_F(SafetyNetTest, TheBackArrowsReloadTheirSceneAndTurnTwiceATenthOfASecondApart) {
    struct Case {
        const char* scene;
        SceneBuilder build;
    } cases[] = {{"songChoice", carrierScene<backArrow>},
                 {"leaderboard", carrierScene<backArrowLeaderboards>}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        f.lines.clear();
        f.open(c.scene, c.build);
        f.steps(2);
        std::int64_t back = comeBack();
        f.steps(30);

        auto loads = sceneLoads(c.scene);
        ASSERT_EQ(loads.size(), 2u);
        EXPECT_EQ(loads[1], back + 1);
        EXPECT_EQ(orientationTurns(), (std::vector<std::int64_t>{back, back + 6}));
        EXPECT_EQ(scene().name(), c.scene);
    }
}

TEST_F(SafetyNetTest, AReloadedSceneCarriesTheNetAgain) {
    f.open("songChoice", carrierScene<backArrow>);
    f.steps(2);
    comeBack();
    f.steps(20);
    std::int64_t again = comeBack();
    f.steps(20);
    EXPECT_EQ(sceneLoads("songChoice").size(), 3u);
    auto turns = orientationTurns();
    ASSERT_EQ(turns.size(), 4u);
    EXPECT_EQ(turns[2], again);
    EXPECT_EQ(turns[3], again + 6);
}

TEST_F(SafetyNetTest, TheHomeScreenOnlyTurnsAndStays) {
    f.open("home", carrierScene<PlayButton>);
    f.steps(2);
    std::int64_t back = comeBack();
    f.steps(30);
    EXPECT_EQ(sceneLoads("home").size(), 1u);
    EXPECT_EQ(orientationTurns(), (std::vector<std::int64_t>{back, back + 6}));
}

TEST_F(SafetyNetTest, LosingFocusDoesNothing) {
    f.open("songChoice", carrierScene<backArrow>);
    f.engine->input().focus(false);
    f.steps(20);
    EXPECT_EQ(f.display.orientationChanges, 0);
    EXPECT_EQ(sceneLoads("songChoice").size(), 1u);
}

// The turn a reload owes belongs to the reloaded scene: another scene, or one that starts after
// the moment has passed, does not take it.
TEST_F(SafetyNetTest, AnOwedTurnIsNotTakenByAnotherScene) {
    f.open("leaderboard", carrierScene<backArrowLeaderboards>);
    f.steps(2);
    f.engine->input().focus(true);
    f.steps(1);
    // Something else replaced the scene before the reload came through.
    f.engine->registerScene("songChoice", carrierScene<backArrow>);
    f.engine->loadScene("songChoice");
    f.steps(30);
    EXPECT_EQ(scene().name(), "songChoice");
    EXPECT_EQ(f.display.orientationChanges, 1);
    EXPECT_FALSE(OrientationSafetyNet::owed(*f.engine).has_value());
}

}  // namespace
}  // namespace qv
