#pragma once
#include <cstdint>
#include <string>

namespace qv {

class Engine;

// Seconds since the game scene was loaded, less the wait for the tutorial tap while `plays`
// is 0. Before the tap of a first play that is about -100000, so no time rule fires.
float gameTime(Engine& engine, int plays);

// The clock text: the time rounded to the nearest whole second, halves up ("12" for 12.49,
// "13" for 12.5). Rounds the shortest decimal form of the float, as a text formatter does.
std::string formatClock(float seconds);
// The same into a caller's buffer (no allocation); returns the length written.
std::size_t formatClock(float seconds, char* out, std::size_t size);

// The clock text (or stored best) as a signed 64-bit integer; 0 for text that is not a number.
std::int64_t parseScore(std::string_view text);

}  // namespace qv
