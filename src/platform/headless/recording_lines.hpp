#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/headless/replay.hpp"

namespace qv::recording_lines {

// The lines of a recording's text, shared by its reader and its writers.

inline constexpr std::string_view magicPrefix = "quorvane-replay ";
inline constexpr int newestVersion = 2;

// Percent-escaping: bytes up to the space, '%' and DEL become %XX; the empty text is a lone '%'.
std::string escape(std::string_view s);
bool unescape(std::string_view s, std::string& out);

// A tap coordinate as its float's 32 bits in six characters of URL-safe base64 (the last four
// bits zero): exact, and shorter than the shortest decimal that reads back the same float.
void appendFloatBits(std::string& out, float v);
std::optional<float> readFloatBits(std::string_view word);

const char* kindName(InputEvent::Kind k);

// Everything before the first input: the first line, then one line an item.
std::string headerText(const Recording& r);
// One input's line; `since` is the step the input's count starts from (the previous input's
// step, or the recording's first).
void appendInput(std::string& out, std::uint64_t since, std::uint64_t frame, const InputEvent& e);
// "frames N" for a recording that starts at step `start` and ends after step `frames` - 1.
void appendFrames(std::string& out, std::uint64_t start, std::uint64_t frames);

}  // namespace qv::recording_lines
