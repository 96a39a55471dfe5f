/*
 * Assigns starting values to statics owned by classes in several folders, then runs the resets
 * that other folders registered.
 */
#include "game/process_values.hpp"

#include "game/dot_and_time_controller.hpp"
#include "game/fade_in.hpp"
#include "game/how_to_play.hpp"
#include "gamecore/cross_scene_information.hpp"
#include "gamecore/high_score_outbox.hpp"
#include "gamecore/process_value_resets.hpp"
#include "localization/notification_and_localization_manager.hpp"
#include "localization/song_dropdown.hpp"
#include "menus/orientation_safety_net.hpp"
#include "menus/test.hpp"
#include "shapes/stars_controller.hpp"

namespace qv {

void resetProcessValues() {
    CrossSceneInformation::homeTimeText.reset();
    CrossSceneInformation::fromGameScene = false;
    Test::installer.clear();
    Test::kickoffNetworkedServices = false;
    HowToPlay::tapped = false;
    // Keeps a first play's clock negative until the tap: 3 s into the scene it reads -99997, below
    // every medal time.
    DotAndTimeController::timeUntilHowToPlayClicked = 100000.0f;
    // While this is empty, fadeInGame returns at once and touches no sound or image.
    fadeIn::instance.reset();
    StarsController::resetStatics();
    OrientationSafetyNet::owed.reset();
    NotificationAndLocalizationManager::locale = {};
    songDropdown::song = 0;
    HighScoresInFlight::ids.clear();
    // The folders above this one (the leaderboard's sign-in, screen and name updates).
    ProcessValueResets::runAll();
}

}  // namespace qv
