// The press every button shares (click, 0.1 down, back up 0.1 s later, the action after its
// delay) and what each navigation button does with it.
#include "menus/button_press.hpp"

#include <stdexcept>

#include "art/pictures.hpp"
#include "gamecore/scene_names.hpp"
#include "menu_test_support.hpp"
#include "menus/back_arrow.hpp"
#include "menus/back_arrow_leaderboards.hpp"
#include "menus/leader_boards.hpp"
#include "menus/leaderboard_scene_button.hpp"
#include "menus/play_button.hpp"
#include "menus/sound_controller.hpp"
#include "menus/test.hpp"
#include "music/clips.hpp"
#include "platform/audio_sink.hpp"

namespace qv {
namespace {

constexpr Vec3 buttonAt{2.0f, -1.3f, 0};

// One button as the scenes make it: a picture, a tap-only box, a silent click and its behaviour.
template <class B>
void buttonScene(Scene& s) {
    for (int a = 0; a < 8; ++a)
        for (int b = 0; b < 8; ++b) s.setLayerCollision(a, b, false);
    GameObject& o = s.createObject("Button");
    o.setTag("Button");
    o.transform().setPosition(buttonAt);
    o.addSprite(pictures::buttonPlay, {1, 1}, {});
    o.addBoxCollider({1, 1});
    o.addAudio(clips::buttonClick, false);
    o.addBehaviour<B>();
}

class ButtonTest : public testing::MenuTest {
  protected:
    GameObject& open(SceneBuilder builder, std::string_view installer = qv::Test::googlePlay) {
        qv::Test::installer(*f.engine) = installer;
        f.open("buttons", builder);
        // By name: findWithTag skips a button that took itself off the screen.
        for (const auto& o : scene().objects())
            if (o->name() == "Button") return *o;
        throw std::logic_error("the test scene has no button");
    }
    float y(GameObject& o) const { return o.transform().position().y; }
};

TEST_F(ButtonTest, ATapDipsTheButtonForATenthOfASecondAndActsAfterItsDelay) {
    struct Case {
        const char* button;
        SceneBuilder scene;
        std::string_view leadsTo;
        int actionFrames;  // 0.1 s or 0.2 s at 60 steps a second
    } cases[] = {
        {"PlayButton", buttonScene<PlayButton>, scenes::game, 12},
        {"SoundController", buttonScene<SoundController>, scenes::songChoice, 6},
        {"backArrow", buttonScene<backArrow>, scenes::home, 6},
        {"backArrowLeaderboards", buttonScene<backArrowLeaderboards>, scenes::home, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        GameObject& button = open(c.scene);
        f.steps(3);
        int clicksBefore = clicks();
        std::int64_t tapped = tap(button);
        EXPECT_EQ(clicks(), clicksBefore + 1);
        EXPECT_FLOAT_EQ(y(button), buttonAt.y - 0.1f);
        EXPECT_FLOAT_EQ(button.transform().position().x, buttonAt.x);

        f.steps(5);  // five frames after the tap's frame: still down
        EXPECT_FLOAT_EQ(y(button), buttonAt.y - 0.1f);
        f.steps(1);
        EXPECT_FLOAT_EQ(y(button), buttonAt.y);

        f.steps(c.actionFrames);
        auto loads = sceneLoads(c.leadsTo);
        ASSERT_FALSE(loads.empty());
        // The action runs in the frame its delay ends; the asked-for scene replaces this one at
        // the start of the next.
        EXPECT_EQ(loads.back(), tapped + c.actionFrames + 1);
    }
}

TEST_F(ButtonTest, TwoQuickTapsOnThePlayButtonClickOnceAndScheduleTheGameTwice) {
    GameObject& button = open(buttonScene<PlayButton>);
    f.steps(1);
    tap(button);
    tap(button);
    // The click plays once: the second tap finds the source already enabled.
    EXPECT_EQ(clicks(), 1);
    EXPECT_FLOAT_EQ(y(button), buttonAt.y - 0.2f);
    // Two buttonUp and two loadGame calls wait.
    EXPECT_EQ(scene().pendingCalls(), 4u);
    f.steps(12);
    EXPECT_EQ(scene().name(), "game");
}

TEST_F(ButtonTest, TwoQuickTapsOnTheLeaderboardButtonClickTwiceAndEndWhereTheyStarted) {
    GameObject& button = open(buttonScene<LeaderBoards>);
    f.steps(1);
    tap(button);
    f.steps(1);
    tap(button);
    EXPECT_EQ(clicks(), 2);
    EXPECT_FLOAT_EQ(y(button), buttonAt.y - 0.2f);
    f.steps(4);
    EXPECT_FLOAT_EQ(y(button), buttonAt.y - 0.1f);  // the first tap's buttonUp ran
    f.steps(2);
    EXPECT_FLOAT_EQ(y(button), buttonAt.y);
    f.steps(10);
    EXPECT_EQ(f.gameNetwork.overlaysShown, 2);
    EXPECT_EQ(count(f.analyticsStore.names, "firstLeaderboard"), 1);
    EXPECT_EQ(scene().name(), "buttons");
}

TEST_F(ButtonTest, TheLeaderboardOverlayOpensTwoTenthsOfASecondAfterTheTap) {
    GameObject& button = open(buttonScene<LeaderBoards>);
    f.steps(1);
    tap(button);
    f.steps(11);
    EXPECT_EQ(f.gameNetwork.overlaysShown, 0);
    EXPECT_EQ(f.store.getInt("firstLeaderboard", 0), 0);
    f.steps(1);
    EXPECT_EQ(f.gameNetwork.overlaysShown, 1);
    EXPECT_EQ(f.store.getInt("firstLeaderboard", 0), 1);
}

TEST_F(ButtonTest, TheLeaderboardButtonIsOnlyThereForGooglePlayInstalls) {
    struct Case {
        const char* installer;
        bool shown;
    } cases[] = {{"com.android.vending", true},
                 {"com.huawei.appmarket", false},
                 {"", false},
                 {"com.apple.AppStore", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.installer);
        GameObject& button = open(buttonScene<LeaderBoards>, c.installer);
        f.steps(1);
        EXPECT_EQ(button.activeSelf(), c.shown);
        // A hidden button takes no tap: no click, no dip, no overlay.
        int clicksBefore = clicks();
        int overlaysBefore = f.gameNetwork.overlaysShown;
        tap(button);
        f.steps(15);
        EXPECT_EQ(clicks() - clicksBefore, c.shown ? 1 : 0);
        EXPECT_EQ(f.gameNetwork.overlaysShown - overlaysBefore, c.shown ? 1 : 0);
        EXPECT_FLOAT_EQ(y(button), buttonAt.y);
    }
}

TEST_F(ButtonTest, OffGooglePlayTheLeaderboardSceneButtonOpensTheGamesOwnLeaderboard) {
    struct Case {
        const char* installer;
        bool shown;
    } cases[] = {{"com.android.vending", false},
                 {"com.huawei.appmarket", true},
                 {"", true},
                 {"com.apple.AppStore", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.installer);
        GameObject& button = open(buttonScene<LeaderboardSceneButton>, c.installer);
        f.steps(1);
        EXPECT_EQ(button.activeSelf(), c.shown);
        auto loadsBefore = sceneLoads(scenes::leaderboard).size();
        std::int64_t tapped = tap(button);
        f.steps(11);
        EXPECT_EQ(sceneLoads(scenes::leaderboard).size(), loadsBefore);
        f.steps(2);  // asked for 0.2 s after the tap, built in the next frame
        auto loads = sceneLoads(scenes::leaderboard);
        ASSERT_EQ(loads.size(), loadsBefore + (c.shown ? 1 : 0));
        if (c.shown) {
            EXPECT_EQ(loads.back(), tapped + 13);
        }
    }
}

// The two click variants on a bare source, including a source the scene left enabled.
TEST(ButtonClick, EnableClicksOnceWhilePlayOrEnableClicksEveryTime) {
    testing::EngineFixture f;
    f.open("clicks", [](Scene& s) {
        GameObject& o = s.createObject("Clicks");
        o.addAudio(clips::buttonClick, false);
        o.addAudio(clips::buttonClick, false);
    });
    auto sources = f.engine->scene()->objects().front()->audioSources();
    for (int i = 0; i < 3; ++i) playButtonClick(sources[0], ClickVariant::Enable);
    EXPECT_EQ(f.audio.started.size(), 1u);
    for (int i = 0; i < 3; ++i) playButtonClick(sources[1], ClickVariant::PlayOrEnable);
    EXPECT_EQ(f.audio.started.size(), 4u);
    EXPECT_TRUE(sources[0].enabled());
    EXPECT_TRUE(sources[1].enabled());
}

}  // namespace
}  // namespace qv
