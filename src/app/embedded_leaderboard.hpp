#pragma once
#include <filesystem>
#include <memory>

#include "platform/backend/backend_transport.hpp"

namespace qv {

class Log;

// The leaderboard service's own library inside the game, over a SQLite file: the leaderboard a
// desktop has out of the box and offline, with this install as its player. It reads and
// answers requests exactly as the service over HTTP does, in the frame after each request, and
// plays every best again (in a child process of the game) before it counts. `file` empty: a
// file of its own that goes with the run. Null, with the reason logged, when the file cannot
// be opened.
std::unique_ptr<BackendTransport> openEmbeddedLeaderboard(const std::filesystem::path& file,
                                                          Log& log);

// The game's executable, started with this flag by the leaderboard inside it to play a
// recording again.
inline constexpr const char* kVerifyRecordingFlag = "--verify-recording";
int runVerifyRecording();

// The program that plays recordings again for the leaderboard inside the game: the game's own
// executable, which main() names. A program that embeds the game without naming one (a test)
// leaves the bests queued in the leaderboard's file, for the next run of the game to verify.
void setVerifierProgram(std::string executable);
// The running program's own executable.
std::string ownExecutable();

}  // namespace qv
