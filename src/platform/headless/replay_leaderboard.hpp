#pragma once
#include <string>

#include "platform/backend/backend_client.hpp"
#include "platform/device_services.hpp"
#include "platform/headless/replay.hpp"
#include "platform/services/score_outbox.hpp"

namespace qv {

// What a replay of a recording needs on the leaderboard's side: a back-end whose answers come
// from the recording's inputs (nothing goes out) and that goes on numbering requests where the
// recorded run was, the scores that waited to be sent when the recording began, and no
// recording of its own to send with a best time.
class ReplayLeaderboard {
  public:
    ReplayLeaderboard(const Recording& recording, Trace& trace);

    BackendClient backend;
    MemoryScoreOutbox outbox;
    class NoRecording : public RunRecorder {
      public:
        std::string currentGameRecording() override { return {}; }
    } recorder;
};

}  // namespace qv
