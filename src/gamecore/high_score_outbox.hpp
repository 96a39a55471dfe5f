#pragma once
#include <cstdint>
#include <set>
#include <string_view>

namespace qv {

class Engine;
class Log;
struct GameResult;

// Where a failed update is reported: the centre dot's FailureCallback.
using ReportFailure = void (*)(Log& log, std::string_view report);

// The way of a best time to the leaderboard service's statistic "High Score". Each best goes
// into the outbox in the data folder first, with the recording of the game that made it, and
// then out: the service's "yes" or "no" takes it out of the outbox (a "no" is logged), while a
// service that cannot be reached leaves it there until the next sign-in or the next answer of
// the service. So a best made offline reaches the leaderboard later, and none is lost when the
// game is closed in between. A leaderboard service takes a best only with the ticket its game
// was played with: a best of a game without one stays on the device (it is shown at home, and
// logged once), and goes nowhere.
// The value sent is the result's statistic value (its seconds, clamped to 32 bits).
void submitHighScore(Engine& engine, const GameResult& result, ReportFailure report);
// Sends every best still waiting that is not on its way already.
void sendWaitingHighScores(Engine& engine, ReportFailure report);

// Outbox ids on their way now; kept by the engine, as the answers outlive the scene that sent
// them.
struct HighScoresInFlight {
    static std::set<std::int64_t>& ids(Engine& engine);
};

inline constexpr const char* highScoreStatistic = "High Score";

}  // namespace qv
