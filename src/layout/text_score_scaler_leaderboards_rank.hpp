#pragma once
#include "layout/aspect_scaler.hpp"

namespace qv {

// The leaderboard's rank column: moves out along x on wide screens (further still past 2:1)
// and in on narrow ones, against 5:3.
class textScoreScalerLeaderboardsRank : public AspectScaler {
  public:
    textScoreScalerLeaderboardsRank()
        : AspectScaler(aspect_rules::textScoreScalerLeaderboardsRank) {}
};

}  // namespace qv
