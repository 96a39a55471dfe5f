#pragma once
namespace qv {
struct RunOptions;
// Runs the scenes without a window as fast as the CPU allows until the run ends; returns the
// exit status. A frame in which the game captures the screen is drawn offscreen, that frame
// only.
int runHeadless(const RunOptions& options);
}  // namespace qv
