#pragma once
#include "menus/button_press.hpp"

namespace qv {

// The home screen's way to the game's own leaderboard screen, on installs without the platform
// leaderboard (every install but Google Play's, where the leaderboard button opens the
// platform's view instead and this button takes itself off the screen).
class LeaderboardSceneButton : public ButtonPress {
  public:
    void start() override;
    void onTap() override;

    void loadLeaderboard();
};

}  // namespace qv
