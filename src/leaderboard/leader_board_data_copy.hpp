#pragma once
#include <cstdint>
#include <string>

namespace qv {

// One row of the leaderboard screen, copied from the service's answer.
class LeaderBoardDataCopy {
  public:
    std::int32_t score = 0;     // whole seconds
    std::string displayName;    // empty for a player who has no name
    std::int32_t position = 0;  // rank, counted from 1
    std::string playerId;
};

}  // namespace qv
