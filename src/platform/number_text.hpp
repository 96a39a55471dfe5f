#pragma once
#include <cstddef>
#include <optional>
#include <string_view>

namespace qv {

// Decimal text of numbers that is the same on every build: the shortest digits that read back
// as the very same value (from {fmt}, whose digits do not depend on the standard library),
// laid out as std::to_chars lays them out. Traces, recordings and the clock text then match
// digit for digit between the desktop and the browser.

// Fixed or scientific, whichever is shorter, fixed on a tie ("0.1", "1920", "1e-05",
// "1e+06"). Returns the characters written, 0 when `size` is too small (32 always fits).
std::size_t writeShortest(char* out, std::size_t size, float value);
std::size_t writeShortest(char* out, std::size_t size, double value);
// Always without an exponent ("0.00001", "1000000"). 0 when `size` is too small.
std::size_t writeShortestFixed(char* out, std::size_t size, float value);

// Reads a whole decimal number ("-1.5", ".5", "2e3"): no sign "+", no spaces, no hex, and
// nothing after it. Infinite and not-a-number texts and values are rejected.
std::optional<double> parseDecimal(std::string_view text);

}  // namespace qv
