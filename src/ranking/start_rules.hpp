#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "platform/backend/game_ticket.hpp"
#include "platform/headless/replay.hpp"

namespace qv::ranking {

// A real screen, whatever its shape (the game letterboxes): each side 320 to 8,192 pixels, at
// the start and after every resize.
inline constexpr int kMinScreenSide = 320;
inline constexpr int kMaxScreenSide = 8192;
// The longest recording of one game the service reads: an hour of a player tapping eight
// times a second fits.
inline constexpr std::size_t kMaxGameRecordingBytes = 512 * 1024;
// A game's time and the service's clock may differ a little (a clock set by a few seconds, a
// game that runs a little fast): a game of N seconds needs N − (5 + 2 % of N) seconds.
inline constexpr double kRealTimeSlackSeconds = 5;
inline constexpr double kRealTimeSlackShare = 0.02;

// Why a submission is refused before its game is played again: the code of the service's
// error answer and what a player reads.
struct StartProblem {
    std::string code;
    std::string message;
};

// The start a ticketed game's recording must have: the one the service allows. It names the
// ticket it was played with, begins at the game scene, draws from the ticket's seed (the
// generator's state the seed gives, for a recording of one game of a run), takes 60 steps a
// second on a real screen, and starts from stored values a real install can have ("plays"
// never negative, "bestTime" a whole number of seconds, each flag 0 or 1, the song one of the
// four, no key the game does not know) and from the game's own values a run has then
// (game/game_start_values.hpp). "plays" 0 with its tutorial is allowed on any ticket: a first
// game that was not finished shows the tutorial again.
std::optional<StartProblem> judgeStart(const Recording& recording, const GameTicket& ticket);

// The largest score the recording's length allows: its game cannot have lasted longer than
// the steps it holds.
std::int64_t longestScoreOf(const Recording& recording);
std::optional<StartProblem> judgeLength(const Recording& recording, std::int64_t value);

// A game of `value` seconds was played in real time: at least that long (less the slack)
// between its ticket's issue and the submission's arrival.
std::optional<StartProblem> judgeRealTime(std::int64_t value, const GameTicket& ticket,
                                          std::int64_t arrivedAt);

}  // namespace qv::ranking
