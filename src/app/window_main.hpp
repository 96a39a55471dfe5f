#pragma once
namespace qv {
struct RunOptions;
// Opens the desktop window and plays until the player closes it; returns the exit status.
int runWindow(const RunOptions& options);
}  // namespace qv
