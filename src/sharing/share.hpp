#pragma once
#include "sharing/share_button.hpp"

namespace qv {

// The home screen's share button: shares a picture of the home screen with its own overlay.
class Share : public ShareButton {
  public:
    Share() : ShareButton(setup) {}

  private:
    static constexpr ShareButtonSetup setup{"shareOverlayImage", "mainShareOverlayText",
                                            "firstMainShare"};
};

}  // namespace qv
