// quorvane: opens the game in a window, or with --headless runs the same scenes without one.
#include <cstdio>

#include "app/headless_main.hpp"
#include "app/options.hpp"
#include "app/reminder_listing.hpp"
#include "app/window_main.hpp"
#ifdef __EMSCRIPTEN__
#include "app/web_main.hpp"
#else
#include "app/embedded_leaderboard.hpp"
#endif

int main(int argc, char** argv) {
#ifndef __EMSCRIPTEN__
    // The game's own leaderboard plays each best again, on a thread of the game.
    qv::setOwnLeaderboardVerifies(true);
#endif
    auto parsed = qv::parseOptions(argc, argv);
    if (auto* code = std::get_if<int>(&parsed)) return *code;
    qv::RunOptions options = std::get<qv::RunOptions>(parsed);
    if (options.listReminders) return qv::listReminders(options.dataDir, stdout);
#ifdef __EMSCRIPTEN__
    // In a browser the window is the page's canvas.
    if (!options.headless) return qv::runWeb(options);
#else
    if (!options.headless) return qv::runWindow(options);
#endif
    return qv::runHeadless(options);
}
