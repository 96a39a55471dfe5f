#pragma once
#include <string_view>

// Every key the game keeps in the preference store, with the default every reader uses.
namespace qv::prefs {

inline constexpr std::string_view plays = "plays";        // int: finished games, default 0
inline constexpr std::string_view bestTime = "bestTime";  // text: best clock text, default "0"
inline constexpr std::string_view song = "song";          // int: chosen song index, default 0
inline constexpr std::string_view bestTimeDefault = "0";

// One-time flags (int 0/1, default 0); each is also the name of its analytics event.
inline constexpr std::string_view earnedBronze = "earnedBronze";
inline constexpr std::string_view earnedSilver = "earnedSilver";
inline constexpr std::string_view earnedGold = "earnedGold";
inline constexpr std::string_view newInstall = "newInstall";
inline constexpr std::string_view firstRate = "firstRate";
inline constexpr std::string_view firstWebsite = "firstWebsite";
inline constexpr std::string_view firstLeaderboard = "firstLeaderboard";
inline constexpr std::string_view firstMainShare = "firstMainShare";
inline constexpr std::string_view firstBronzeShare = "firstBronzeShare";
inline constexpr std::string_view firstSilverShare = "firstSilverShare";
inline constexpr std::string_view firstGoldShare = "firstGoldShare";
// Set once the reminders were queued at the first launch (not an analytics event).
inline constexpr std::string_view firstTime = "firstTime";

}  // namespace qv::prefs
