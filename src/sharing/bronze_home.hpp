#pragma once
#include "sharing/medal_share_button.hpp"

namespace qv {

// The bronze medal on the home screen: shares a picture of it once the best time earned it.
class bronzeHome : public MedalShareButton {
  public:
    bronzeHome() : MedalShareButton(setup) {}

  private:
    static constexpr ShareButtonSetup setup{"bronzeOverlayImage", "bronzeOverlayText",
                                            "firstBronzeShare"};
};

}  // namespace qv
