/*
 * Writes log lines to standard error or keeps them in memory, and gives each level its printed
 * name.
 */
#include "platform/services/log.hpp"

#include <algorithm>
#include <cstdio>

namespace qv {

const char* logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "error";
}

// The print is bounded by the text's size because a string_view need not end in a null character.
void StderrLog::write(LogLevel level, std::string_view text) {
    if (!quiet_) {
        // One call per line so lines from two threads do not interleave mid-line.
        std::fprintf(stderr, "quorvane: %s: %.*s\n", logLevelName(level), int(text.size()),
                     text.data());
    }
    // Runs outside the quiet check, so a silenced log still passes its lines on.
    if (listener_) listener_(level, text);
}

void MemoryLog::write(LogLevel level, std::string_view text) {
    lines.emplace_back(level, text);
}

std::size_t MemoryLog::count(LogLevel level) const {
    return std::size_t(std::count_if(lines.begin(), lines.end(),
                                     [level](const auto& line) { return line.first == level; }));
}

}  // namespace qv
