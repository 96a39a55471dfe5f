#pragma once
#include "sharing/medal_share_button.hpp"

namespace qv {

// The gold medal on the home screen: shares a picture of it once the best time earned it.
class GoldHome : public MedalShareButton {
  public:
    GoldHome() : MedalShareButton(setup) {}

    // The gold button's delayed action; it goes on to the share.
    void shareMedalAndReward() { LoadGameImageAndShare(); }

  protected:
    void scheduleAction() override { invoke(&GoldHome::shareMedalAndReward, 0.2f); }

  private:
    static constexpr ShareButtonSetup setup{"goldOverlayImage", "goldOverlayText",
                                            "firstGoldShare"};
};

}  // namespace qv
