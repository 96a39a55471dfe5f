#pragma once
#include "layout/aspect_scaler.hpp"

namespace qv {

// The leaderboard's score column: moves along x with the screen's width against 5:3 (the
// page label's rule).
class textScoreScalerLeaderboardsScore : public AspectScaler {
  public:
    textScoreScalerLeaderboardsScore()
        : AspectScaler(aspect_rules::textScoreScalerLeaderboardsScore) {}
};

}  // namespace qv
