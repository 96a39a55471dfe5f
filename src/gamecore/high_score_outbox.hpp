#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace qv {

class Engine;
class Log;
struct GameResult;

// Where a failed update is reported: the centre dot's FailureCallback.
using ReportFailure = void (*)(Log& log, std::string_view report);

// The way of a best time to the leaderboard service's statistic "High Score". Each best goes
// into the outbox in the data folder first, with the recording of the game that made it, and
// then out. It leaves the outbox only with a final answer: the service's "no" (logged), its
// "unchanged", or, for a best the service queued to play its game again, the verdict the game
// asks for after it (accepted, unchanged, replaced by a newer best, or rejected with the
// service's reason, which is logged; an unknown submission is logged and let go). An answer
// that says "later" (unreachable, busy, resting, a session that ended) leaves it there, and the
// game tries again after a growing delay on its own clock (1 s, 2 s, 4 s, ... at most 5
// minutes, never sooner than the service's Retry-After), at the next sign-in and at the next
// answer of the service. So a best made offline reaches the leaderboard later, and none is lost
// when the game is closed in between, also while it waits for its verdict. A leaderboard
// service takes a best only with the ticket its game was played with: a best of a game without
// one stays on the device (it is shown at home, and logged once), and goes nowhere.
// The value sent is the result's statistic value (its seconds, clamped to 32 bits).
void submitHighScore(Engine& engine, const GameResult& result, ReportFailure report);
// Sends every best still waiting that is not on its way already, and asks about each one the
// service queued.
void sendWaitingHighScores(Engine& engine, ReportFailure report);
// Sends the bests never sent yet, and leaves those the service queued to their next question.
void sendUnsentHighScores(Engine& engine, ReportFailure report);

// The outbox's next try as a game's recording keeps it, and back before the replay's first
// step (false for a text that is not one).
std::string highScoreRetryText(Engine& engine);
bool resumeHighScoreRetry(Engine& engine, std::string_view text, ReportFailure report);

// Outbox ids on their way now; kept by the engine, as the answers outlive the scene that sent
// them.
struct HighScoresInFlight {
    static std::set<std::int64_t>& ids(Engine& engine);
};

inline constexpr const char* highScoreStatistic = "High Score";

}  // namespace qv
