#pragma once
#include <string>

namespace qv::server {

// What a verifier process found in a recording: the install it names, its step rate, how many
// games ended in it and the last one's clock text; or why it could not be played.
struct ReplayReport {
    bool played = false;
    std::string error;
    std::string deviceId;
    int fps = 0;
    int gamesEnded = 0;
    std::string lastClock;
};

// Plays one recording in a fresh child process (`executable --verify-recording`, the
// recording on its standard input), so no replay ever sees another one's process-wide values.
// A child that crashes or runs past `timeoutMs` counts as a recording that cannot be played.
ReplayReport replayInChild(const std::string& executable, const std::string& recording,
                           int timeoutMs);

// The child's side: reads a recording from standard input, plays it and writes its report as
// one JSON line on standard output. Returns the exit status. It is in the library
// qv_server_replay, the one part of the service that holds the game itself.
int runVerifyRecordingChild();

}  // namespace qv::server
