#pragma once
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/input.hpp"

namespace qv {

// One line of an input script: "2.5 tap 960 540", "3 focus off", "5 text Ann", "6 key Return".
struct ScriptInput {
    double time = 0;  // seconds of simulated time since the process started
    InputEvent event;
    int line = 0;
};

struct ScriptError {
    int line = 0;
    std::string message;
};

// Parses a whole script; `#` starts a comment, blank lines are skipped. Inputs must not go back
// in time. The first bad line is reported with its number.
std::variant<std::vector<ScriptInput>, ScriptError> parseScript(std::string_view text);

// The first step (counted from 0) whose simulated time is at or after `seconds`.
std::uint64_t frameForTime(double seconds, int fps);

}  // namespace qv
