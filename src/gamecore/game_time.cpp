#include "gamecore/game_time.hpp"

#include <charconv>
#include <cmath>
#include <cstring>

#include "gamecore/tutorial_values.hpp"
#include "platform/engine.hpp"
#include "platform/number_text.hpp"

namespace qv {

float gameTime(Engine& engine, int plays) {
    float t = engine.timeSinceLevelLoad();
    if (plays == 0) t -= DotAndTimeControllerValues::timeUntilHowToPlayClicked(engine);
    return t;
}

namespace {

// The clock is written anew every step while its text changes once a second, and finding the
// shortest decimal of the float costs more than the rest of the clock. Below 1024 s a float is
// within 2^-14 of its shortest decimal, so away from a half (more than 0.01 off) the decimal
// and the float round to the same whole number. False where the exact way must decide.
bool formatClockAwayFromHalves(float seconds, char* out, std::size_t size, std::size_t& length) {
    const float magnitude = std::fabs(seconds);
    if (!(magnitude < 1024.0f)) return false;  // NaN too
    const float whole = std::floor(magnitude);
    const float fraction = magnitude - whole;  // exact: both below 2^23
    if (fraction >= 0.49f && fraction <= 0.51f) return false;
    const int rounded = int(whole) + (fraction > 0.51f ? 1 : 0);
    char buf[8];
    std::size_t at = 0;
    if (seconds < 0 && rounded != 0) buf[at++] = '-';
    at = std::size_t(std::to_chars(buf + at, buf + sizeof buf, rounded).ptr - buf);
    length = at <= size ? at : 0;
    if (length) std::memcpy(out, buf, length);
    return true;
}

}  // namespace

std::size_t formatClock(float seconds, char* out, std::size_t size) {
    std::size_t quick = 0;
    if (formatClockAwayFromHalves(seconds, out, size, quick)) return quick;
    // Round the shortest decimal text of the float, half away from zero, like a "0" format.
    char digits[64];
    std::string_view text(digits, writeShortestFixed(digits, sizeof digits, std::fabs(seconds)));
    std::size_t dot = text.find('.');
    std::string_view whole = text.substr(0, dot);
    bool roundUp = dot != std::string_view::npos && dot + 1 < text.size() && text[dot + 1] >= '5';
    char buf[64];
    std::size_t n = whole.size();
    std::memcpy(buf + 1, whole.data(), n);
    buf[0] = '0';
    if (roundUp) {
        std::size_t i = n;
        while (true) {
            if (buf[i] == '9') {
                buf[i] = '0';
                --i;
            } else {
                ++buf[i];
                break;
            }
        }
    }
    const char* start = buf[0] == '0' ? buf + 1 : buf;
    std::size_t len = std::size_t(buf + 1 + n - start);
    bool negative = seconds < 0 && !(len == 1 && start[0] == '0');
    std::size_t total = len + (negative ? 1 : 0);
    if (total > size) return 0;
    std::size_t at = 0;
    if (negative) out[at++] = '-';
    std::memcpy(out + at, start, len);
    return total;
}

std::string formatClock(float seconds) {
    char buf[64];
    return std::string(buf, formatClock(seconds, buf, sizeof buf));
}

std::int64_t parseScore(std::string_view text) {
    std::int64_t v = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    return r.ec == std::errc() ? v : 0;
}

}  // namespace qv
