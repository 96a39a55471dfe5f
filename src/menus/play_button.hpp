#pragma once
#include "menus/button_press.hpp"

namespace qv {

// The home screen's play button. It also carries the home scene's orientation safety net, and it
// is where the networked services start when the boot scene found no internet.
class PlayButton : public ButtonPress {
  public:
    void start() override;
    void onTap() override;
    void onApplicationFocus(bool focused) override;

    void loadGame();
    void rotateSafetyNet();
};

}  // namespace qv
