#pragma once
#include <cstdint>
#include <string>

#include "platform/headless/replay.hpp"

namespace qv::server {

// What a recording gives when it is played again headlessly with the game's own scenes and
// rules: the clock text of the last game that ended in it (empty when none did).
struct ReplayOutcome {
    std::string lastClock;
    int gamesEnded = 0;
    std::uint64_t steps = 0;
};

// The longest recording worth playing: six hours of steps at 60 a second (about 2 s of CPU).
inline constexpr std::uint64_t kMaxReplaySteps = 6ull * 60 * 60 * 60;

// Plays `recording` in this process. The game keeps some values for the whole process (the
// tutorial flag, the cross-scene texts, the star field's pools) and the engine keeps its object
// table there too, so this runs once per process: the verifier does it in a child process.
ReplayOutcome replayInThisProcess(const Recording& recording);

}  // namespace qv::server
