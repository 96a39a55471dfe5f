#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "gamecore/game_result.hpp"
#include "platform/headless/replay.hpp"

namespace qv::ranking {

// The game's own step rate: a recording played at another is another game.
inline constexpr int kGameStepsPerSecond = 60;
// The longest recording worth playing: six hours of steps at 60 a second (about 2 s of CPU).
inline constexpr std::uint64_t kMaxReplaySteps = 6ull * 60 * 60 * 60;
// How many times verifiers may take one submission without finishing it (its first take and
// two reclaims) before it is put aside. One verifier crash can take innocent submissions down
// with it; each of those gets two more tries, played alone, before it would be put aside.
inline constexpr int kMaxVerifierTakes = 3;
inline constexpr const char* kPutAsideReason =
    "the recording could not be played (3 verifiers took it and none finished)";

// What a submission says about itself: the install it names and the value it claims.
struct Claim {
    // The signed-in player's install, by its public id (the game's own leaderboard takes only
    // that install's recordings).
    std::string customId;
    std::int64_t value = 0;
    // The service's rule instead: the recording names the ticket it was played with (checked
    // when the submission came in) and starts as that ticket allows; its `device` line is
    // only a name.
    bool ticketed = false;
};

// How playing a recording again went: the games that ended in it (the last one counts) and
// whether the replay ran to the recording's end.
struct ReplayOutcome {
    std::optional<GameResult> lastGame;
    int gamesEnded = 0;
    std::uint64_t steps = 0;
    // Stopped at the wall-time deadline before the recording's last step.
    bool pastDeadline = false;
};

struct Verdict {
    bool verified = false;
    std::string reason;  // why not, in words a player reads on the submission
};

// The rules a recording's header must meet before it is worth playing: for a ticketed claim the
// start its ticket allows (ranking/start_rules.hpp), otherwise the signed-in install and the
// game's own step rate. None when it may be played.
std::optional<Verdict> judgeHeader(const Recording& recording, const Claim& claim);
// The rules the replayed game must meet: it ended, within the time given, exactly at the
// claimed value (for a ticketed claim, as the only game that ended in the recording). The score
// is the game's typed result, never a line of its trace.
Verdict judgeOutcome(const ReplayOutcome& outcome, const Claim& claim);

}  // namespace qv::ranking
