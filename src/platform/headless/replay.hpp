#pragma once
#include <cstdint>
#include <filesystem>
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
    std::vector<PrefEntry> prefs;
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
std::variant<Recording, std::string> readRecording(const std::filesystem::path& file);

}  // namespace qv
