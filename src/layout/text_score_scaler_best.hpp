#pragma once
#include "layout/aspect_scaler.hpp"

namespace qv {

// The home screen's best time: flatter on wide screens and taller on narrow ones (against
// 5:3), a little further from the middle on wide screens and nearer it on narrow ones.
class textScoreScalerBest : public AspectScaler {
  public:
    textScoreScalerBest() : AspectScaler(aspect_rules::textScoreScalerBest) {}
};

}  // namespace qv
