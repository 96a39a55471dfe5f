/*
 * Puts a replay's leaderboard side where the recorded run stood, rebuilding its unsent scores and
 * unanswered requests from the recording.
 */
#include "platform/headless/replay_leaderboard.hpp"

#include <memory>
#include <vector>

namespace qv {

namespace {

std::vector<WaitingScore> waitingAtStart(const Recording& r) {
    std::vector<WaitingScore> out;
    // Filled by position: statistic precedes value, unlike in Recording, and the fourth field
    // stays empty because waiting scores are recorded without their own recordings.
    for (const Recording::WaitingScore& w : r.outbox)
        out.push_back({w.id, w.statistic, w.value, {}, w.ticket, w.submission});
    return out;
}

}  // namespace

ReplayLeaderboard::ReplayLeaderboard(const Recording& recording, Trace& trace)
    : backend(std::make_unique<ReplayTransport>(recording.localLeaderboard,
                                                recording.leaderboardService),
              trace),
      outbox(waitingAtStart(recording)) {
    std::vector<BackendClient::Waiting> waiting;
    // A request whose call name does not parse is left out; the next request number stays as
    // recorded.
    for (const Recording::WaitingRequest& w : recording.backendWaiting)
        if (auto call = parseBackendCall(w.call)) waiting.push_back({w.id, *call});
    backend.resumeFrom(recording.backendNextId, waiting);
}

}  // namespace qv
