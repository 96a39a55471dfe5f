#pragma once
#include "menus/button_press.hpp"

namespace qv {

// The home screen's rate button: opens the game's page in the Google Play store app. Only
// Google Play installs have it; elsewhere it takes itself off the screen.
class Rate : public ButtonPress {
  public:
    void start() override;
    void onTap() override;

    void openAndroidMarket();
};

}  // namespace qv
