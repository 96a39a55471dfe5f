/*
 * Plays a button's click, if it has one, and moves the button down and up by equal steps.
 */
#include "menus/button_press.hpp"

#include "platform/audio_source.hpp"
#include "platform/game_object.hpp"
#include "platform/transform.hpp"

namespace qv {

void playButtonClick(AudioSource& buttonClick, ClickVariant variant) {
    if (variant == ClickVariant::PlayOrEnable && buttonClick.enabled())
        buttonClick.play();
    else
        buttonClick.setEnabled(true);
}

// The move is relative: two quick taps reach -0.2, and their two `buttonUp` calls bring it back to
// 0.
void ButtonPress::buttonDown() {
    transform().translate({0, -pressDepth, 0});
}

void ButtonPress::buttonUp() {
    transform().translate({0, pressDepth, 0});
}

void ButtonPress::findButtonClick() {
    buttonClick = gameObject().audio();
}

void ButtonPress::click(ClickVariant variant) {
    if (buttonClick) playButtonClick(*buttonClick, variant);
}

}  // namespace qv
