#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "platform/camera.hpp"

namespace qv {

// The command line, shared by the window and the headless runner.
struct RunOptions {
    bool headless = false;
    Screen screen{1920, 1080};
    bool screenGiven = false;
    int fps = 60;
    std::uint64_t seed = 1;
    bool seedGiven = false;
    std::optional<std::filesystem::path> dataDir;
    // The wall clock at the start of the run (seconds since 1970 UTC); the system's when unset.
    // Tests fix it so that two runs a second apart date their reminders alike.
    std::optional<std::int64_t> startUnixSeconds;
    std::string language;  // empty: from the environment
    std::string installer;
    std::optional<bool> online;  // empty: from the network interfaces
    std::optional<std::filesystem::path> script;
    bool autoplay = false;
    std::optional<double> seconds;
    std::optional<std::uint64_t> frames;
    std::string until;
    std::optional<std::filesystem::path> trace;
    std::optional<std::filesystem::path> dumpScene;
    std::optional<std::filesystem::path> replay;
    std::optional<std::filesystem::path> record;
    std::string scene;
    bool fullscreen = false;
    bool mute = false;
    std::optional<std::filesystem::path> screenshotDir;  // window: save a PNG per scene
    double screenshotAfter = 1.0;                        // seconds after the scene loads
    bool softwareRenderer = false;
    bool listReminders = false;  // print the data folder's reminders and stop
    // The leaderboard service; empty: the build's setting, and without one the service's
    // library inside the game over the data folder.
    std::string backendUrl;
};

// The seed a game in the window plays with: --seed when given, else a fresh one at each launch,
// so two launches are two different games (the recording keeps it: its replay is the same game).
// A replay brings its own. Headless runs keep --seed's default of 1, so a run is repeatable.
// A ranked game whose leaderboard ticket names a seed takes that one instead of this.
std::uint64_t windowSeed(const RunOptions& options);

// Parses argv. On --help or a bad flag it prints what CLI11 prints and returns the exit status
// (0 for help, 2 for an error).
std::variant<RunOptions, int> parseOptions(int argc, char** argv);

}  // namespace qv
