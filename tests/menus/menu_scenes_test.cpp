// The boot and home scenes as the game builds them: the wiring of their behaviours, the
// hand-over from boot to home and the network permission across the two.
#include "menu_test_support.hpp"
#include "menus/leader_boards.hpp"
#include "menus/play_button.hpp"
#include "menus/sound_controller.hpp"
#include "menus/test.hpp"
#include "scenes/boot_scene.hpp"
#include "scenes/home_scene.hpp"
#include "scenes/leaderboard_scene.hpp"
#include "scenes/song_choice_scene.hpp"

namespace qv {
namespace {

class MenuScenesTest : public testing::MenuTest {
  protected:
    void registerScenes() override {
        MenuTest::registerScenes();
        f.engine->registerScene("home", buildHomeScene);
    }
    // Boots and waits until the home screen has started.
    void bootToHome() {
        f.open("boot", buildBootScene);
        f.steps(9 * 60 + 1);
        ASSERT_EQ(scene().name(), "home");
    }
    template <class B>
    GameObject* find() {
        for (const auto& o : scene().objects())
            if (o->getBehaviour<B>()) return o.get();
        return nullptr;
    }
};

TEST_F(MenuScenesTest, BootShowsAnotherStoresNameAndGoesHome) {
    f.device.installer = "com.huawei.appmarket";
    f.open("boot", buildBootScene);
    EXPECT_EQ(scene().findWithTag("packageIDText")->text()->text, "com.huawei.appmarket");
    f.steps(9 * 60 + 1);
    EXPECT_EQ(scene().name(), "home");
    EXPECT_EQ(count(f.audio.started, "bootVoice"), 1);

    // Off Google Play the home screen has no leaderboard button.
    GameObject* leaderboard = find<LeaderBoards>();
    ASSERT_NE(leaderboard, nullptr);
    EXPECT_FALSE(leaderboard->activeSelf());
}

TEST_F(MenuScenesTest, AFreshHomeScreenShowsZerosAndNoMedals) {
    f.device.installer = qv::Test::googlePlay;
    bootToHome();
    EXPECT_EQ(scene().findWithTag("BestText")->text()->text, "0");
    EXPECT_EQ(f.store.getString("bestTime", "missing"), "0");
    for (const char* medal : {"Bronze", "Silver", "Gold"}) {
        GameObject* o = scene().findWithTag(medal);
        ASSERT_NE(o, nullptr) << medal;
        EXPECT_FALSE(o->sprite()->enabled()) << medal;
    }
    GameObject* leaderboard = find<LeaderBoards>();
    ASSERT_NE(leaderboard, nullptr);
    EXPECT_TRUE(leaderboard->activeSelf());
}

TEST_F(MenuScenesTest, TheHomeButtonsTakeTheirTaps) {
    f.device.installer = qv::Test::googlePlay;
    bootToHome();
    tap(*find<LeaderBoards>());
    // The overlay opens 0.2 s after the tap, which is 12 frames, so 15 leave a small margin.
    f.steps(15);
    EXPECT_EQ(f.gameNetwork.overlaysShown, 1);
    EXPECT_EQ(clicks(), 1);

    tap(*find<PlayButton>());
    f.steps(15);
    EXPECT_EQ(scene().name(), "game");
    EXPECT_EQ(clicks(), 2);

    // The play button has replaced the home scene, so it is opened again and the next button is
    // looked up in the new one; pointers from the old scene must not be reused.
    f.open("home", buildHomeScene);
    tap(*find<SoundController>());
    f.steps(10);
    EXPECT_EQ(scene().name(), "songChoice");
}

TEST_F(MenuScenesTest, TheHomeScreenLetsTheNetworkStartOnceWhenABootFoundNoInternet) {
    struct Case {
        bool onlineAtBoot, onlineAtHome, permitted;
    } cases[] = {
        {false, false, false},
        {false, true, true},
        {true, false, true},
        {true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.onlineAtBoot << c.onlineAtHome);
        relaunch();
        f.device.internetReachable = c.onlineAtBoot;
        f.open("boot", buildBootScene);
        EXPECT_EQ(qv::Test::kickoffNetworkedServices(*f.engine), c.onlineAtBoot);
        f.device.internetReachable = c.onlineAtHome;
        f.steps(9 * 60 + 1);
        ASSERT_EQ(scene().name(), "home");
        EXPECT_EQ(qv::Test::kickoffNetworkedServices(*f.engine), c.permitted);
    }
    // Once true it stays, whatever later home screens find.
    f.device.internetReachable = false;
    f.open("home", buildHomeScene);
    EXPECT_TRUE(qv::Test::kickoffNetworkedServices(*f.engine));
}

TEST_F(MenuScenesTest, TheHomeScreenKeepsItsSceneOnReturningToTheApp) {
    bootToHome();
    f.engine->input().focus(true);
    f.steps(10);
    // The one load is the arrival from boot; a reload on regaining focus would make it two. Ten
    // frames are enough for both turns, which lie six frames apart.
    EXPECT_EQ(sceneLoads("home").size(), 1u);
    EXPECT_EQ(f.display.orientationChanges, 2);
}

// Escape, the desktop's back key (a phone's back button), goes back where a back arrow does: as
// a tap on the arrow, with its click and home 0.1 s later. An open song list closes first; the
// home screen has no way back and ignores it.
TEST_F(MenuScenesTest, EscapeGoesBackAsTheBackArrowsDo) {
    struct Case {
        const char* name;
        SceneBuilder build;
    } cases[] = {{"songChoice", buildSongChoiceScene}, {"leaderboard", buildLeaderboardScene}};
    for (const Case& c : cases) {
        f.open(c.name, c.build);
        f.steps(2);
        const int before = clicks();
        f.engine->input().key("Escape");
        f.steps(1);
        EXPECT_EQ(clicks(), before + 1) << c.name;
        EXPECT_EQ(f.events("back").size(), c.build == buildSongChoiceScene ? 1u : 2u) << c.name;
        f.steps(10);
        EXPECT_EQ(scene().name(), "home") << c.name;
    }

    f.open("songChoice", buildSongChoiceScene);
    f.steps(2);
    Dropdown* list = nullptr;
    for (const auto& o : scene().objects())
        if (o->dropdown()) list = o->dropdown();
    ASSERT_NE(list, nullptr);
    list->setExpanded(true);
    f.engine->input().key("Escape");
    f.steps(10);
    EXPECT_FALSE(list->expanded());
    EXPECT_EQ(scene().name(), "songChoice");
    f.engine->input().key("Escape");
    f.steps(10);
    EXPECT_EQ(scene().name(), "home");

    f.steps(2);
    const int atHome = clicks();
    f.engine->input().key("Escape");
    f.steps(15);
    EXPECT_EQ(scene().name(), "home");
    EXPECT_EQ(clicks(), atHome);
}

}  // namespace
}  // namespace qv
