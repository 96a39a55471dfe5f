// The values the game keeps across scenes belong to an engine: a new engine starts with them as
// a new process of the game did, and setting them in one engine leaves every other alone.
#include <gtest/gtest.h>

#include "game/dot_and_time_controller.hpp"
#include "game/fade_in.hpp"
#include "game/how_to_play.hpp"
#include "gamecore/cross_scene_information.hpp"
#include "gamecore/high_score_outbox.hpp"
#include "localization/notification_and_localization_manager.hpp"
#include "localization/song_dropdown.hpp"
#include "menus/orientation_safety_net.hpp"
#include "menus/test.hpp"
#include "scene_pieces.hpp"
#include "shapes/stars_controller.hpp"
#include "support/engine_fixture.hpp"

namespace qv {
namespace {

void fadeAndStarsScene(Scene& scene) {
    testing::addFade(scene);
    GameObject& stars = scene.createObject("stars");
    stars.addBoxCollider({20, 20});
    stars.addBehaviour<StarsController>();
}

void expectFresh(Engine& e) {
    EXPECT_FALSE(CrossSceneInformation::getHomeTimeText(e).has_value());
    EXPECT_FALSE(CrossSceneInformation::getFromGameScene(e));
    EXPECT_TRUE(qv::Test::installer(e).empty());
    EXPECT_FALSE(qv::Test::kickoffNetworkedServices(e));
    EXPECT_FALSE(HowToPlay::tapped(e));
    EXPECT_EQ(DotAndTimeController::timeUntilHowToPlayClicked(e), 100000.0f);
    EXPECT_FALSE(fadeIn::instance(e));
    EXPECT_FALSE(StarsController::starsBoxCollider(e));
    EXPECT_FALSE(OrientationSafetyNet::owed(e).has_value());
    EXPECT_TRUE(NotificationAndLocalizationManager::locale(e).empty());
    EXPECT_EQ(songDropdown::song(e), 0);
    EXPECT_TRUE(HighScoresInFlight::ids(e).empty());
}

TEST(EngineValues, ANewEngineStartsAsANewProcessAndOneEngineLeavesTheOthersAlone) {
    testing::EngineFixture first;
    first.open("game", fadeAndStarsScene);
    Engine& a = *first.engine;
    CrossSceneInformation::setHomeTimeText(a, "42");
    CrossSceneInformation::setFromGameScene(a, true);
    qv::Test::installer(a) = "com.android.vending";
    qv::Test::kickoffNetworkedServices(a) = true;
    HowToPlay::tapped(a) = true;
    DotAndTimeController::timeUntilHowToPlayClicked(a) = 3.5f;
    OrientationSafetyNet::owed(a) = OrientationSafetyNet::OwedTurn{"home", 1.0};
    NotificationAndLocalizationManager::locale(a) = {"de"};
    songDropdown::song(a) = 3;
    HighScoresInFlight::ids(a).insert(7);
    ASSERT_TRUE(fadeIn::instance(a));
    ASSERT_TRUE(StarsController::starsBoxCollider(a));

    // Another engine, running alongside, from its first frame on.
    testing::EngineFixture second;
    expectFresh(*second.engine);
    second.open("game", fadeAndStarsScene);
    EXPECT_TRUE(fadeIn::instance(*second.engine));
    EXPECT_NE(fadeIn::instance(*second.engine).get(), fadeIn::instance(a).get());

    // The first keeps every value it was given.
    EXPECT_EQ(CrossSceneInformation::getHomeTimeText(a), std::optional<std::string>("42"));
    EXPECT_TRUE(qv::Test::kickoffNetworkedServices(a));
    EXPECT_EQ(qv::Test::installer(a), "com.android.vending");
    EXPECT_TRUE(HowToPlay::tapped(a));
    EXPECT_EQ(DotAndTimeController::timeUntilHowToPlayClicked(a), 3.5f);
    EXPECT_EQ(songDropdown::song(a), 3);
    EXPECT_EQ(NotificationAndLocalizationManager::locale(a).code, "de");

    // The next launch on the first one's device starts over, with the same stores.
    first.store.setInt("plays", 2);
    first.relaunch();
    expectFresh(*first.engine);
    EXPECT_EQ(first.store.getInt("plays", 0), 2);
}

}  // namespace
}  // namespace qv
