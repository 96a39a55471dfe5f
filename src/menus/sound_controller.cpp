/*
 * Hands press() the method that opens the song choice when the button is tapped; start() must run
 * findButtonClick() first.
 */
#include "menus/sound_controller.hpp"

#include "gamecore/scene_names.hpp"
#include "platform/engine.hpp"

namespace qv {

void SoundController::start() {
    findButtonClick();
}

void SoundController::onTap() {
    press(ClickVariant::Enable, &SoundController::loadSongChoice, 0.1f);
}

void SoundController::loadSongChoice() {
    engine().loadScene(scenes::songChoice);
}

}  // namespace qv
