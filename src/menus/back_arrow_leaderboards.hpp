#pragma once
#include "menus/button_press.hpp"

namespace qv {

// The leaderboard scene's way back home. It also carries that scene's orientation safety net,
// which reloads the leaderboard when the app comes back.
class backArrowLeaderboards : public ButtonPress {
  public:
    void start() override;
    void onTap() override;
    void onApplicationFocus(bool focused) override;

    void loadHomeScreen();
    void rotateSafetyNet();
};

}  // namespace qv
