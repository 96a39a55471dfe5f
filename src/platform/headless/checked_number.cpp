/*
 * Parses a text as an integer or a real, then tests it against inclusive bounds. A failure in
 * either step gives an empty optional, so callers cannot tell a malformed number from one out of
 * range.
 */
#include "platform/headless/checked_number.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/number_text.hpp"

namespace qv {

namespace {

template <typename T>
std::optional<T> readWhole(std::string_view text) {
    T value{};
    const char* end = text.data() + text.size();
    auto r = std::from_chars(text.data(), end, value);
    // Parsing must reach the end: "12x" yields 12 but stops at the x, so it is refused.
    if (text.empty() || r.ec != std::errc() || r.ptr != end) return std::nullopt;
    return value;
}

}  // namespace

std::optional<std::uint64_t> readUnsigned(std::string_view text, std::uint64_t lo,
                                          std::uint64_t hi) {
    auto v = readWhole<std::uint64_t>(text);  // no sign accepted: "-1" never wraps around
    if (!v || *v < lo || *v > hi) return std::nullopt;
    return v;
}

std::optional<std::int64_t> readInteger(std::string_view text, std::int64_t lo, std::int64_t hi) {
    auto v = readWhole<std::int64_t>(text);
    if (!v || *v < lo || *v > hi) return std::nullopt;
    return v;
}

std::optional<double> readReal(std::string_view text, double lo, double hi) {
    // Not std::from_chars: the browser build's library reads no floating-point text with it.
    auto v = parseDecimal(text);
    // The finite test matters for NaN, which compares false with both bounds and would otherwise
    // pass as in range.
    if (!v || !std::isfinite(*v) || *v < lo || *v > hi) return std::nullopt;
    return v;
}

std::string rangeText(double lo, double hi) {
    char buf[96];
    // Fifteen digits print 1e12 as 1000000000000, not in exponent form.
    std::snprintf(buf, sizeof buf, "from %.15g to %.15g", lo, hi);
    return buf;
}

}  // namespace qv
