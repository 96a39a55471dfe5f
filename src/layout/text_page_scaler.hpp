#pragma once
#include "layout/aspect_scaler.hpp"

namespace qv {

// The page label of the leaderboard: moves along x with the screen's width against 5:3.
class textPageScaler : public AspectScaler {
  public:
    textPageScaler() : AspectScaler(aspect_rules::textPageScaler) {}
};

}  // namespace qv
