#include "leaderboard/leaderboard_texts.hpp"

namespace qv::leaderboardTexts {

std::string topPercent(Engine&, int percent) {
    return "Top " + std::to_string(percent) + "%";
}

std::string noScores(Engine&) {
    return "No scores yet. Play a game to be the first!";
}

std::string unreachable(Engine&) {
    return "The leaderboard cannot be reached right now.";
}

std::string loading(Engine&) {
    return "Loading the leaderboard...";
}

}  // namespace qv::leaderboardTexts
