#pragma once
#include "platform/behaviour.hpp"

namespace qv {

class AudioSource;

// How a tap sounds. A button that leaves its scene only ever clicks once, so enabling its
// silent source (which starts the clip) is enough; a button that stays needs every tap to click.
enum class ClickVariant {
    Enable,        // enable `buttonClick`; a second tap on an enabled source stays silent
    PlayOrEnable,  // play `buttonClick` from the start if it is enabled, otherwise enable it
};

// The press every button of the game shares: a click, a dip of 0.1 units, back up 0.1 s later,
// and the button's own action a moment after the tap. Each tap schedules its own `buttonUp` and
// action, so quick taps stack up and the button still ends where it started.
class ButtonPress : public Behaviour {
  public:
    // The click on the button's own object: disabled in the scene, starts its clip when enabled.
    AudioSource* buttonClick = nullptr;

    void buttonDown();
    void buttonUp();

  protected:
    // For start(): takes the click from the button's own object.
    void findButtonClick();

    // The whole press, in order: click, buttonDown, buttonUp after 0.1 s, `action` after
    // `actionDelay` seconds.
    template <class T>
    void press(ClickVariant variant, void (T::*action)(), float actionDelay) {
        click(variant);
        dipAndSchedule(action, actionDelay);
    }

    // The press in two halves, for buttons that do something of their own between the click
    // and the dip (a one-time event).
    void click(ClickVariant variant);
    template <class T>
    void dipAndSchedule(void (T::*action)(), float actionDelay) {
        buttonDown();
        invoke(&ButtonPress::buttonUp, pressSeconds);
        invoke(action, actionDelay);
    }

    static constexpr float pressDepth = 0.1f;
    static constexpr float pressSeconds = 0.1f;
};

// Step one of the press alone, for controls that click but do not move (the song list).
void playButtonClick(AudioSource& buttonClick, ClickVariant variant);

}  // namespace qv
