#include "menus/play_button.hpp"

#include "gamecore/scene_names.hpp"
#include "menus/orientation_safety_net.hpp"
#include "menus/test.hpp"
#include "platform/engine.hpp"
#include "platform/services/device_facts.hpp"

namespace qv {

void PlayButton::start() {
    findButtonClick();
    // A boot without internet left the services waiting; the first home screen that finds the
    // internet reachable lets them start, once per run.
    if (engine().services().device->internetReachable &&
        !Test::kickoffNetworkedServices(engine())) {
        Test::kickoffNetworkedServices(engine()) = true;
        if (makeLeaderBoardsSetup) {
            leaderBoardsSetup = makeLeaderBoardsSetup(engine());
            leaderBoardsSetup->initializeLeaderboards();
        }
    }
}

void PlayButton::onTap() {
    press(ClickVariant::Enable, &PlayButton::loadGame, 0.2f);
}

void PlayButton::onApplicationFocus(bool focused) {
    OrientationSafetyNet::focusChanged(*this, focused);
}

void PlayButton::loadGame() {
    engine().loadScene(scenes::game);
}

void PlayButton::rotateSafetyNet() {
    OrientationSafetyNet::forceLandscapeLeft(engine());
}

}  // namespace qv
