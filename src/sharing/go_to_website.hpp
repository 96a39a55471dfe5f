#pragma once
#include "menus/button_press.hpp"

namespace qv {

// The home screen's website button: opens the studio's website in the browser, on every
// install.
class goToWebsite : public ButtonPress {
  public:
    void start() override;
    void onTap() override;

    void openMarrowfenWebsite();
};

}  // namespace qv
