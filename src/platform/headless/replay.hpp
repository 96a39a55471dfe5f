#pragma once
#include <cstdint>
#include <filesystem>
#include <istream>
#include <string>
#include <variant>
#include <vector>

#include "platform/camera.hpp"
#include "platform/input.hpp"
#include "platform/services/preference_store.hpp"

namespace qv {

// Everything that makes a run the same run again: its seed, screen, step length, the device
// facts and stored preferences it started with, and each input with the step it came in.
struct Recording {
    std::uint64_t seed = 1;
    Screen screen{};
    int fps = 60;
    std::string scene;
    std::string installer;
    std::string language;
    bool online = false;
    // The custom id of the install that played (its data folder's `device-id`, or one made for
    // a run without a data folder). The online leaderboard takes a recording only from that
    // install.
    std::string deviceId;
    // The leaderboard lived inside the game (it signs in without internet).
    bool localLeaderboard = false;
    std::vector<PrefEntry> prefs;
    // The wall-clock time the run started (seconds since 1970 UTC): the game's clock reads this
    // plus the simulated time, so a replayed first launch queues its reminders for the same times.
    std::int64_t startUnixSeconds = 0;
    // Scores that waited for the leaderboard service when the run began (without their own
    // recordings: a replay only needs to send the same requests again).
    struct WaitingScore {
        std::int64_t id = 0;
        std::int64_t value = 0;
        std::string statistic;
    };
    std::vector<WaitingScore> outbox;
    struct Input {
        std::uint64_t frame;
        InputEvent event;
    };
    std::vector<Input> inputs;
    std::uint64_t frames = 0;  // how many steps the recorded run took
};

// A small text format, one item a line: "seed 7", "pref text bestTime 60", "input 120 tap 960
// 540", ... Texts are percent-escaped so any name or typed text fits on one line.
bool writeRecording(const Recording& r, const std::filesystem::path& file);
std::string recordingText(const Recording& r);
std::variant<Recording, std::string> readRecording(const std::filesystem::path& file);
// The same from text already in memory (a recording that came over the network); `name` goes
// into the error messages.
std::variant<Recording, std::string> readRecording(std::istream& in, const std::string& name);

}  // namespace qv
