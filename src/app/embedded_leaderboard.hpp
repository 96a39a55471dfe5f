#pragma once
#include <filesystem>
#include <memory>

#include "platform/backend/backend_transport.hpp"

namespace qv {

class Log;

// The leaderboard core inside the game, over a SQLite file: the leaderboard a desktop has out
// of the box and offline, with this install as its player. It reads and answers requests
// exactly as the service over HTTP does, in the frame after each request, and plays every best
// again (on a thread of its own, on an engine of its own) before it counts. `file` empty: a
// file of its own that goes with the run. Null, with the reason logged, when the file cannot
// be opened.
std::unique_ptr<BackendTransport> openEmbeddedLeaderboard(const std::filesystem::path& file,
                                                          Log& log);

// Whether the game's own leaderboard verifies bests in this process; the game's main() turns
// it on. A program that embeds the game without turning it on (a test) leaves the bests queued
// in the leaderboard's file, for the next run of the game to verify.
void setOwnLeaderboardVerifies(bool verifies);
bool ownLeaderboardVerifies();

}  // namespace qv
