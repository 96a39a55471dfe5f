#pragma once
#include <string_view>

// The game's scenes. Every change loads the new scene asynchronously and replaces the old one.
namespace qv::scenes {
inline constexpr std::string_view boot = "boot";
inline constexpr std::string_view home = "home";
inline constexpr std::string_view game = "game";
inline constexpr std::string_view songChoice = "songChoice";
inline constexpr std::string_view leaderboard = "leaderboard";
}  // namespace qv::scenes
