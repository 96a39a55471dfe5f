#pragma once
#include <chrono>
#include <cstdint>
#include <string_view>

#include "platform/headless/replay.hpp"
#include "ranking/rules.hpp"
#include "ranking/store.hpp"

namespace qv::ranking {

// What one verification may spend: steps of play, and wall time (checked between steps, so a
// step that never returns is not caught here; the store's reclaim takes care of that).
struct VerifyLimits {
    std::uint64_t maxSteps = kMaxReplaySteps;
    std::chrono::milliseconds wallTime{20000};
    // The service's rules: each recording starts from the ticket it names (Claim::ticketed).
    bool ticketed = false;
};

// Plays `recording` again in this process, on an Engine of its own with the game's scenes and
// rules, from its first step to its last (at most `limits.maxSteps`, stopping early past the
// deadline), exactly as `quorvane --replay` does, and gives the typed result of the last game
// that ended in it. Safe to call from any thread; starts no process.
ReplayOutcome replayRecording(const Recording& recording, const VerifyLimits& limits);

// A submitted recording to its verdict: read, its header judged, played again, its last game
// judged against the claim. A recording that cannot be read is refused with the reading error.
Verdict verifyRecording(std::string_view recording, const Claim& claim, const VerifyLimits& limits);

// The same for a submission taken from a store's queue, whose player the store knows. Throws
// StoreUnavailable when the store cannot say who the player is.
Verdict verifySubmission(Store& store, const VerifyJob& job, const VerifyLimits& limits);

}  // namespace qv::ranking
