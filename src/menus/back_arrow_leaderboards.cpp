/*
 * Returns from the leaderboard to the home scene 0.1 s after a tap, and passes focus changes to
 * the orientation safety net under the leaderboard scene's name.
 */
#include "menus/back_arrow_leaderboards.hpp"

#include "gamecore/scene_names.hpp"
#include "menus/orientation_safety_net.hpp"
#include "platform/engine.hpp"

namespace qv {

void backArrowLeaderboards::start() {
    // Until this has run, `buttonClick` is null and a tap makes no sound.
    findButtonClick();
    OrientationSafetyNet::takeOverOwedTurn(*this);
}

void backArrowLeaderboards::onTap() {
    press(ClickVariant::Enable, &backArrowLeaderboards::loadHomeScreen, 0.1f);
}

void backArrowLeaderboards::onApplicationFocus(bool focused) {
    OrientationSafetyNet::focusChanged(*this, focused, scenes::leaderboard);
}

void backArrowLeaderboards::loadHomeScreen() {
    engine().loadScene(scenes::home);
}

void backArrowLeaderboards::rotateSafetyNet() {
    OrientationSafetyNet::forceLandscapeLeft(engine());
}

}  // namespace qv
