#pragma once
#include <string>

namespace qv {
class Engine;
}

// The texts the leaderboard screen writes itself (the others come with the scene).
namespace qv::leaderboardTexts {
// "Top 9%": the device's rank as a share of every player on the board, rounded up.
std::string topPercent(Engine& engine, int percent);
std::string noScores(Engine& engine);
std::string unreachable(Engine& engine);
std::string loading(Engine& engine);
}  // namespace qv::leaderboardTexts
