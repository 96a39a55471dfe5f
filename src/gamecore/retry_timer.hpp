#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class Engine;

// How long the game waits before it asks the leaderboard service again after a failure or a
// "not yet": 1 s after the first, twice as long after each further one (2 s, 4 s, ...), never
// more than 5 minutes; and never less than the service asked for with its Retry-After. A
// service that asks for more than an hour is asked again after an hour: a session is not
// given up on for one answer.
class GrowingDelay {
  public:
    static constexpr double first = 1.0;
    static constexpr double longest = 300.0;
    static constexpr double longestAsked = 3600.0;

    // The wait before the next try, with `asked` the service's Retry-After in seconds (0: it
    // said nothing); counts one more try.
    double next(double asked = 0);
    void reset() { tries_ = 0; }
    int tries() const { return tries_; }
    // A recording's count, which may say anything, is kept within what a run can count.
    void setTries(int tries) { tries_ = std::clamp(tries, 0, maxTries); }

  private:
    // Far past the longest wait: counting on would change nothing.
    static constexpr int maxTries = 64;
    int tries_ = 0;
};

// One try of something at a later step of the run, on the game's clock (it outlives scene
// loads, waits while the app is in the background, and a replay makes it in the same step).
// At most one is waiting: arming it again puts the new step in place of the old one.
class RetryTimer {
  public:
    // `fire` runs in step `frame` (or at once in this step's delayed calls, for a step gone by).
    void arm(Engine& engine, std::uint64_t frame, std::function<void()> fire);
    void cancel();
    // The step the waiting try is due in; none when nothing waits.
    std::optional<std::uint64_t> due() const { return due_; }

  private:
    std::uint64_t armed_ = 0;  // which arming the engine's call belongs to
    std::optional<std::uint64_t> due_;
};

// A retry's state as a game's recording keeps it ("TRIES" or "TRIES DUE-STEP"), so the replay
// of a game that began while a try was waiting makes it in the same step; and back.
std::string retryStateText(const GrowingDelay& delay, const RetryTimer& timer);
struct RetryState {
    int tries = 0;
    std::optional<std::uint64_t> due;
};
std::optional<RetryState> parseRetryState(std::string_view text);

// The tries of a run that a game's recording carries among its game values (see
// game_start_values.hpp), each by its value's name with the functions that write its state and
// take it back before the replay's first step. The scenes' registration adds the leaderboard's.
struct KeptRetry {
    std::string_view name;
    std::string (*capture)(Engine& engine);
    bool (*resume)(Engine& engine, std::string_view text);
};
std::vector<KeptRetry>& keptRetries(Engine& engine);
inline constexpr std::string_view signInRetryName = "signInRetry";
inline constexpr std::string_view highScoreRetryName = "highScoreRetry";

}  // namespace qv
