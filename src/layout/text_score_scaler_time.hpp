#pragma once
#include "layout/aspect_scaler.hpp"

namespace qv {

// The home screen's last time: flatter on wide screens and taller on narrow ones (against
// 5:3), moved a sixth of that along y.
class textScoreScalerTime : public AspectScaler {
  public:
    textScoreScalerTime() : AspectScaler(aspect_rules::textScoreScalerTime) {}
};

}  // namespace qv
