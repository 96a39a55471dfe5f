#pragma once
namespace qv {
struct RunOptions;
// Opens the game on the page's canvas and hands the frame loop to the browser; returns at once
// (the loop goes on in the page's animation frames).
int runWeb(const RunOptions& options);
}  // namespace qv
