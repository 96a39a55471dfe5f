// The portable number text must match std::to_chars digit for digit, so traces and recordings
// written before it (and by the desktop build) read the same.
#include "platform/number_text.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace qv {
namespace {

// The text is cut by the returned count, since no terminator is relied on. The longest shortest
// form of a double takes 24 characters, as in -2.2250738585072014e-308, so 32 leave room. A writer
// that returned 0 would give an empty string and fail the comparison.
template <class T>
std::string ours(T v) {
    char buf[32];
    std::size_t n = writeShortest(buf, sizeof buf, v);
    return std::string(buf, n);
}

// Without a format argument, to_chars picks the shorter of fixed and scientific, and fixed on a
// tie. That choice is part of what the tests compare, not just the digits.
template <class T>
std::string standard(T v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// Fixed notation spells out every zero, so it needs more room than the shortest form: -1e-45f
// takes 48 characters.
std::string oursFixed(float v) {
    char buf[64];
    return std::string(buf, writeShortestFixed(buf, sizeof buf, v));
}

std::string standardFixed(float v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return std::string(buf, r.ptr);
}

// Values where the layout changes: ties between fixed and scientific, powers of ten, integers
// past the exactly held range, the smallest and largest values, signed zero.
const double edgeValues[] = {0.0,
                             -0.0,
                             1.0,
                             -1.0,
                             0.1,
                             0.5,
                             1920.0,
                             1080.0,
                             1e-4,
                             2e-4,
                             1.2e-4,
                             1e-3,
                             1e-5,
                             1.5e-5,
                             10000.0,
                             1e5,
                             123456.0,
                             1e6,
                             1.5e6,
                             16777216,
                             16777217,
                             1e7,
                             123456792,
                             1e16,
                             1e17,
                             1e20,
                             1e21,
                             1e22,
                             3.4e38,
                             1e-38,
                             1e-45,
                             2.5,
                             59.99,
                             0.016666668,
                             1.4,
                             7.2,
                             12.8,
                             1e100,
                             1e-300,
                             1e300,
                             9007199254740993.0};

TEST(NumberText, EdgeValuesMatchTheStandardLayout) {
    for (double d : edgeValues) {
        float f = float(d);
        EXPECT_EQ(ours(d), standard(d)) << d;
        // Narrowing can leave the float range: 1e100 and 1e300 become infinity and are skipped
        // here, while 1e-300 becomes zero and is still compared.
        if (std::isfinite(f)) {
            EXPECT_EQ(ours(f), standard(f)) << d;
            EXPECT_EQ(oursFixed(f), standardFixed(f)) << d;
        }
    }
}

TEST(NumberText, RandomBitPatternsMatchTheStandardLayout) {
    // The constant seed gives the same sequence on each run, so a mismatch can be reproduced.
    std::mt19937_64 rng(12345);
    for (int i = 0; i < 100000; ++i) {
        std::uint64_t bits = rng();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        std::uint32_t fbits = std::uint32_t(bits >> 32);
        float f;
        std::memcpy(&f, &fbits, sizeof f);
        if (std::isfinite(d)) {
            ASSERT_EQ(ours(d), standard(d)) << bits;
        }
        // The float takes the top 32 bits and has 8 exponent bits against the double's 11, so a
        // finite double can still yield an infinite or NaN float. Hence the separate check.
        if (std::isfinite(f)) {
            ASSERT_EQ(ours(f), standard(f)) << fbits;
        }
        // Values the game writes: positions, pixels and seconds.
        float g = float(double(rng() % 4000000) / 1000.0 - 2000.0);
        // A second draw gives thousandths from -2000 to 1999.999: a remainder of 2001250 becomes
        // 2001.25 - 2000 = 1.25.
        ASSERT_EQ(ours(g), standard(g));
        ASSERT_EQ(oursFixed(g), standardFixed(g));
    }
}

// "1.25" needs four characters and is refused with a count of 0, while "1.5" fills all three,
// which shows that no byte is kept for a terminator.
TEST(NumberText, TooSmallABufferWritesNothing) {
    char buf[3];
    EXPECT_EQ(writeShortest(buf, sizeof buf, 1.25f), 0u);
    EXPECT_EQ(writeShortest(buf, sizeof buf, 1.5f), 3u);
}

TEST(NumberText, ParsesWholeDecimalsOnly) {
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    const Case cases[] = {{"2.5", 2.5},
                          {"-1", -1.0},
                          {".5", 0.5},
                          {"2e3", 2000},
                          {"1E-2", 0.01},
                          {"+1", std::nullopt},
                          {"", std::nullopt},
                          {" 1", std::nullopt},
                          {"1 ", std::nullopt},
                          {"1e", std::nullopt},
                          {"0x10", std::nullopt},
                          {"inf", std::nullopt},
                          {"nan", std::nullopt},
                          {"1e999", std::nullopt},
                          {"1.2.3", std::nullopt},
                          {"abc", std::nullopt}};
    // Comparing optionals tells a refusal from a parsed number, and the values must be equal
    // exactly: "1E-2" has to give the same double as the literal 0.01. "1e999" is beyond the
    // double range and must be refused, not returned as infinity.
    for (const Case& c : cases) EXPECT_EQ(parseDecimal(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace qv
