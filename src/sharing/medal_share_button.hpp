#pragma once
#include "sharing/share_button.hpp"

namespace qv {

class Camera;

// A share button that lies on a medal picture of the home screen: it answers only while its
// medal is shown, and otherwise a tap does nothing at all (no click, no press).
class MedalShareButton : public ShareButton {
  public:
    // The main camera, taken at creation when the scene left it empty.
    Camera* cam = nullptr;

    void start() override;

  protected:
    using ShareButton::ShareButton;
    bool tapAccepted() const override;
};

}  // namespace qv
