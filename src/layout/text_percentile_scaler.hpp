#pragma once
#include "layout/aspect_scaler.hpp"

namespace qv {

// The percentile label of the leaderboard: moves along x a fifth as far as the screen widens
// against 5:3.
class textPercentileScaler : public AspectScaler {
  public:
    textPercentileScaler() : AspectScaler(aspect_rules::textPercentileScaler) {}
};

}  // namespace qv
