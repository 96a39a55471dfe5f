#pragma once
#include "sharing/medal_share_button.hpp"

namespace qv {

// The silver medal on the home screen: shares a picture of it once the best time earned it.
class silverHome : public MedalShareButton {
  public:
    silverHome() : MedalShareButton(setup) {}

  private:
    static constexpr ShareButtonSetup setup{"silverOverlayImage", "silverOverlayText",
                                            "firstSilverShare"};
};

}  // namespace qv
