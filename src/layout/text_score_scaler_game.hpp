#pragma once
#include "layout/aspect_scaler.hpp"

namespace qv {

// The in-game clock: flatter on wide screens and taller on narrow ones (against 5:3).
class textScoreScalerGame : public AspectScaler {
  public:
    textScoreScalerGame() : AspectScaler(aspect_rules::textScoreScalerGame) {}
};

}  // namespace qv
