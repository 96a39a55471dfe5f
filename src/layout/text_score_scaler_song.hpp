#pragma once
#include "layout/aspect_scaler.hpp"

namespace qv {

// The song label: works out its flattening for the screen and keeps its laid-out size.
class textScoreScalerSong : public AspectScaler {
  public:
    textScoreScalerSong() : AspectScaler(aspect_rules::textScoreScalerSong) {}
};

}  // namespace qv
