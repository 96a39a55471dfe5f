#pragma once
#include "layout/aspect_scaler.hpp"

namespace qv {

// The leaderboard's name column: flatter on wide screens, taller on narrow ones (against
// 5:3), its rows drawn together or apart to match.
class textScoreScalerLeaderboardsName : public AspectScaler {
  public:
    textScoreScalerLeaderboardsName()
        : AspectScaler(aspect_rules::textScoreScalerLeaderboardsName) {}
};

}  // namespace qv
