#pragma once
#include "menus/button_press.hpp"

namespace qv {

// The song choice's way back home. It also carries that scene's orientation safety net, which
// reloads the song choice when the app comes back.
class backArrow : public ButtonPress {
  public:
    void start() override;
    void onTap() override;
    void onApplicationFocus(bool focused) override;

    void loadHomeScreen();
    void rotateSafetyNet();
};

}  // namespace qv
