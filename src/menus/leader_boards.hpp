#pragma once
#include "menus/button_press.hpp"

namespace qv {

// The home screen's leaderboard button: opens the platform game network's leaderboard view,
// which only Google Play installs have. Elsewhere the button takes itself off the screen.
class LeaderBoards : public ButtonPress {
  public:
    void start() override;
    void onTap() override;

    void showLeaderboard();
};

}  // namespace qv
