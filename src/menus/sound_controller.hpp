#pragma once
#include "menus/button_press.hpp"

namespace qv {

// The home screen's song button: opens the song choice.
class SoundController : public ButtonPress {
  public:
    void start() override;
    void onTap() override;

    void loadSongChoice();
};

}  // namespace qv
