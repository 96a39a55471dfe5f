#include "app/options.hpp"

#include <CLI/CLI.hpp>
#include <cstdio>

#include "app_identity.hpp"

namespace qv {

std::variant<RunOptions, int> parseOptions(int argc, char** argv) {
    RunOptions o;
    CLI::App app{
        "Quorvane: survive the shapes. Tap to fire; a shape that touches the dot ends "
        "the game.",
        "quorvane"};
    app.set_version_flag("--version", std::string("quorvane ") + identity::version);
    std::string screen, dataDir, script, trace, dumpScene, replay, record, screenshots;
    bool online = false, offline = false;
    app.add_flag("--headless", o.headless, "Run without a window, as fast as the CPU allows");
    app.add_option("--screen", screen, "Virtual screen size WxH in pixels (default 1920x1080)");
    app.add_option("--fps", o.fps, "Simulation steps per second (default 60)")
        ->check(CLI::Range(10, 1000));
    app.add_option("--seed", o.seed, "Seed of the random number generator");
    app.add_option("--data-dir", dataDir, "Folder for preferences, analytics and the cache");
    app.add_option("--lang", o.language, "Interface language code, e.g. fr or pt_BR");
    app.add_option("--installer", o.installer,
                   "Installer package name the game sees (default empty: side-loaded)");
    app.add_flag("--online", online, "Report the internet as reachable");
    app.add_flag("--offline", offline, "Report the internet as unreachable")->excludes("--online");
    app.add_option("--script", script, "Input script: one timed tap, focus, text or key a line")
        ->check(CLI::ExistingFile);
    app.add_flag("--autoplay", o.autoplay, "Let the autopilot play");
    auto* seconds = app.add_option("--seconds", o.seconds, "Stop after S seconds of game time")
                        ->check(CLI::PositiveNumber);
    auto* frames = app.add_option("--frames", o.frames, "Stop after N steps")->excludes(seconds);
    app.add_option("--until", o.until, "Stop after the first trace event of this name")
        ->excludes(seconds)
        ->excludes(frames);
    app.add_option("--trace", trace, "Write the JSON Lines trace to FILE (- for stdout)");
    app.add_option("--dump-scene", dumpScene,
                   "At the end, write every object of the scene as JSON Lines to FILE (- for "
                   "stdout)");
    app.add_option("--replay", replay, "Play a recorded run again")->check(CLI::ExistingFile);
    app.add_option("--record", record, "Write the recording of this run to FILE");
    app.add_option("--scene", o.scene, "Open this scene directly instead of the boot scene");
    app.add_flag("--fullscreen", o.fullscreen, "Window: start in full screen (F11 toggles)");
    app.add_flag("--mute", o.mute, "Start with the sound off (M toggles)");
    app.add_option("--screenshots", screenshots,
                   "Window: save a PNG of each scene's first second into this folder");
    app.add_flag("--reminders", o.listReminders,
                 "Print the scheduled reminders (fire time, state, title, body; tab-separated) "
                 "and stop");
    app.add_option("--backend", o.backendUrl,
                   "Leaderboard service URL, e.g. http://127.0.0.1:8080 (default: the game's "
                   "own leaderboard in the data folder)")
        ->check([](const std::string& url) {
            return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0
                       ? std::string()
                       : std::string("expected an http:// or https:// address");
        });
    app.add_option("--screenshot-after", o.screenshotAfter,
                   "Window: seconds after a scene loads for its --screenshots picture (default 1)")
        ->check(CLI::Range(0.0, 3600.0));
    app.add_flag("--software-renderer", o.softwareRenderer,
                 "Window: draw with SDL's software renderer");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help and version exit 0; every bad flag or value exits 2, as shells expect of misuse.
        return app.exit(e) == 0 ? 0 : 2;
    }
    if (!screen.empty()) {
        int w = 0, h = 0;
        char x = 0, extra = 0;
        if (std::sscanf(screen.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 ||
            (x != 'x' && x != 'X') || w < 16 || h < 16 || w > 16384 || h > 16384) {
            std::fprintf(stderr,
                         "--screen: expected WIDTHxHEIGHT in pixels, such as 1920x1080, not "
                         "\"%s\"\nRun with --help for more information.\n",
                         screen.c_str());
            return 2;
        }
        o.screen = {w, h};
        o.screenGiven = true;
    }
    o.seedGiven = app.count("--seed") > 0;
    if (online) o.online = true;
    if (offline) o.online = false;
    auto path = [](const std::string& s) -> std::optional<std::filesystem::path> {
        if (s.empty()) return std::nullopt;
        return std::filesystem::path(s);
    };
    o.dataDir = path(dataDir);
    o.script = path(script);
    o.trace = path(trace);
    o.dumpScene = path(dumpScene);
    o.replay = path(replay);
    o.record = path(record);
    o.screenshotDir = path(screenshots);
    return o;
}

}  // namespace qv
