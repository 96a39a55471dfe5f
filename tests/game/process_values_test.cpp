// A fresh process's values, as the tests that need one start from.
#include "game/process_values.hpp"

#include <gtest/gtest.h>

#include "game/dot_and_time_controller.hpp"
#include "game/fade_in.hpp"
#include "game/how_to_play.hpp"
#include "gamecore/cross_scene_information.hpp"
#include "menus/test.hpp"
#include "scene_pieces.hpp"
#include "shapes/stars_controller.hpp"
#include "support/engine_fixture.hpp"

namespace qv {
namespace {

// Gives both static handles something to point at: the fade object for fadeIn::instance and the
// stars object's box for StarsController::starsBoxCollider.
void fadeAndStarsScene(Scene& scene) {
    testing::addFade(scene);
    GameObject& stars = scene.createObject("stars");
    stars.addBoxCollider({20, 20});
    stars.addBehaviour<StarsController>();
}

TEST(ProcessValues, ResetPutsEveryProcessWideValueBack) {
    testing::EngineFixture f;
    f.open("game", fadeAndStarsScene);
    // Each value is first moved away from what a fresh process holds, so a reset that skipped one
    // would fail its check below.
    CrossSceneInformation::setHomeTimeText("42");
    CrossSceneInformation::setFromGameScene(true);
    qv::Test::installer = "com.android.vending";
    qv::Test::kickoffNetworkedServices = true;
    HowToPlay::tapped = true;
    DotAndTimeController::timeUntilHowToPlayClicked = 3.5f;
    // Without these two, the checks for empty handles after the reset would pass even if the scene
    // had never filled them.
    ASSERT_TRUE(fadeIn::instance);
    ASSERT_TRUE(StarsController::starsBoxCollider);

    resetProcessValues();
    EXPECT_FALSE(CrossSceneInformation::getHomeTimeText().has_value());
    EXPECT_FALSE(CrossSceneInformation::getFromGameScene());
    EXPECT_TRUE(qv::Test::installer.empty());
    EXPECT_FALSE(qv::Test::kickoffNetworkedServices);
    EXPECT_FALSE(HowToPlay::tapped);
    // The fresh value here is a large number and not zero, so clearing everything to zero would
    // not do.
    EXPECT_EQ(DotAndTimeController::timeUntilHowToPlayClicked, 100000.0f);
    EXPECT_FALSE(fadeIn::instance);
    EXPECT_FALSE(StarsController::starsBoxCollider);
}

}  // namespace
}  // namespace qv
