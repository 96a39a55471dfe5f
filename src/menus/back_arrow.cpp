/*
 * Returns to the home scene 0.1 s after a tap and passes focus changes on to the orientation
 * safety net.
 */
#include "menus/back_arrow.hpp"

#include "gamecore/scene_names.hpp"
#include "menus/orientation_safety_net.hpp"
#include "platform/engine.hpp"

namespace qv {

void backArrow::start() {
    // Has to run before the first tap, which is otherwise silent.
    findButtonClick();
    OrientationSafetyNet::takeOverOwedTurn(*this);
}

void backArrow::onTap() {
    press(ClickVariant::Enable, &backArrow::loadHomeScreen, 0.1f);
}

void backArrow::onApplicationFocus(bool focused) {
    OrientationSafetyNet::focusChanged(*this, focused, scenes::songChoice);
}

void backArrow::loadHomeScreen() {
    engine().loadScene(scenes::home);
}

void backArrow::rotateSafetyNet() {
    OrientationSafetyNet::forceLandscapeLeft(engine());
}

}  // namespace qv
