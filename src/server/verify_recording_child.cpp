#include <sys/resource.h>

#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "server/replay_check.hpp"
#include "server/verifier_process.hpp"

namespace qv::server {

int runVerifyRecordingChild() {
    // Six hours of play take about 2 s; nothing honest needs more CPU than this.
    rlimit cpu{30, 30};
    setrlimit(RLIMIT_CPU, &cpu);
    std::stringstream text;
    text << std::cin.rdbuf();
    nlohmann::json report;
    auto parsed = readRecording(text, "recording");
    if (auto* error = std::get_if<std::string>(&parsed)) {
        report["error"] = *error;
    } else {
        const Recording& r = std::get<Recording>(parsed);
        report["device"] = r.deviceId;
        report["fps"] = r.fps;
        // Only recordings played at the game's own step are played again: a game at another
        // step rate is not the same game.
        if (r.fps == 60) {
            ReplayOutcome o = replayInThisProcess(r);
            report["games"] = o.gamesEnded;
            report["clock"] = o.lastClock;
            report["steps"] = o.steps;
        }
    }
    std::cout << report.dump() << "\n" << std::flush;
    return 0;
}

}  // namespace qv::server
