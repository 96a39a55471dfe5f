/*
 * Keeps four 32-bit words of state and derives every number from them: both ranges and fork draw
 * through next(), so each call moves the one shared sequence on. Seeding and setState keep the
 * state from being all zero, which next() could never leave. The text functions carry that same
 * state out and back as hex.
 */
#include "platform/random.hpp"

#include <charconv>
#include <cstdio>

namespace qv {

namespace {
std::uint64_t splitmix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}
std::uint32_t rotl(std::uint32_t x, int k) {
    return (x << k) | (x >> (32 - k));
}
}  // namespace

void Random::reseed(std::uint64_t seed) {
    // splitmix advances `seed` through its reference, so the two calls give different values.
    std::uint64_t a = splitmix(seed), b = splitmix(seed);
    s_[0] = std::uint32_t(a);
    s_[1] = std::uint32_t(a >> 32);
    s_[2] = std::uint32_t(b);
    s_[3] = std::uint32_t(b >> 32);
    if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
}

std::uint32_t Random::next() {
    std::uint32_t result = rotl(s_[1] * 5, 7) * 9;
    // Taken before the mixing below overwrites s_[1].
    std::uint32_t t = s_[1] << 9;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 11);
    return result;
}

float Random::range(float lo, float hi) {
    // 24 random bits over 2^24 - 1 steps reach both 0 and 1 exactly.
    float u = float(next() >> 8) * (1.0f / 16777215.0f);
    return lo + (hi - lo) * u;
}

int Random::range(int lo, int hi) {
    if (hi <= lo) return lo;
    // Subtracted in 64 bits because hi - lo can overflow an int; the widest span, 2^32 - 1, still
    // fits.
    std::uint32_t span = std::uint32_t(std::int64_t(hi) - lo);
    // Lemire's multiply-and-reject: unbiased without division in the common case.
    std::uint64_t m = std::uint64_t(next()) * span;
    std::uint32_t low = std::uint32_t(m);
    if (low < span) {
        // This is 2^32 mod span. For span 6 it is 4, so products with a low half of 0 to 3 are
        // drawn again, leaving each result equally many draws.
        std::uint32_t threshold = (0u - span) % span;
        while (low < threshold) {
            m = std::uint64_t(next()) * span;
            low = std::uint32_t(m);
        }
    }
    return int(std::int64_t(lo) + std::int64_t(m >> 32));
}

Random Random::fork() {
    std::uint64_t seed = (std::uint64_t(next()) << 32) | next();
    return Random(seed);
}

bool Random::setState(const State& state) {
    if ((state[0] | state[1] | state[2] | state[3]) == 0) return false;
    s_ = state;
    return true;
}

std::string randomStateText(const Random::State& state) {
    char text[40];
    std::snprintf(text, sizeof text, "%08x %08x %08x %08x", unsigned(state[0]), unsigned(state[1]),
                  unsigned(state[2]), unsigned(state[3]));
    return text;
}

std::optional<Random::State> parseRandomState(std::string_view text) {
    Random::State s{};
    std::size_t at = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (i > 0) {
            if (at >= text.size() || text[at] != ' ') return std::nullopt;
            ++at;
        }
        // `at` never passes the end here, so the unsigned subtraction cannot wrap.
        if (text.size() - at < 8) return std::nullopt;
        const char* begin = text.data() + at;
        auto r = std::from_chars(begin, begin + 8, s[i], 16);
        // from_chars stops at the first non-hex character, so the end check refuses a group like
        // "12 45678".
        if (r.ec != std::errc() || r.ptr != begin + 8) return std::nullopt;
        at += 8;
    }
    if (at != text.size() || (s[0] | s[1] | s[2] | s[3]) == 0) return std::nullopt;
    return s;
}

}  // namespace qv
