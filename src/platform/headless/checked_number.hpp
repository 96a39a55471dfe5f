#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

// Every number that comes from outside (the command line, an input script, a recording) is read
// the same way: the whole text is the number, a real is finite, and the value lies in its range.
// Nothing is clamped: a number out of range is refused, and the caller says so and stops.
std::optional<std::uint64_t> readUnsigned(std::string_view text, std::uint64_t lo,
                                          std::uint64_t hi);
std::optional<std::int64_t> readInteger(std::string_view text, std::int64_t lo, std::int64_t hi);
std::optional<double> readReal(std::string_view text, double lo, double hi);

// "from 10 to 1000", for the messages that refuse a number.
std::string rangeText(double lo, double hi);

// The ranges the game accepts, shared by the command line, scripts and recordings, so the game
// never writes a value it would refuse to read back.
namespace limits {
inline constexpr int minScreen = 16;
inline constexpr int maxScreen = 16384;
inline constexpr int minFps = 10;
inline constexpr int maxFps = 1000;
// About 31 years of simulated time: every step count below stays far from overflowing.
inline constexpr double maxSeconds = 1e9;
inline constexpr std::uint64_t maxFrames = 1'000'000'000'000ull;
// A tap lands on a pixel of the largest screen (a player cannot tap outside the screen).
inline constexpr double maxTapCoordinate = maxScreen;
}  // namespace limits

}  // namespace qv
