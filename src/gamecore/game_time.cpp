#include "gamecore/game_time.hpp"

#include <charconv>
#include <cmath>
#include <cstring>

#include "gamecore/tutorial_values.hpp"
#include "platform/engine.hpp"
#include "platform/number_text.hpp"

namespace qv {

float gameTime(const Engine& engine, int plays) {
    float t = engine.timeSinceLevelLoad();
    if (plays == 0) t -= DotAndTimeControllerValues::timeUntilHowToPlayClicked;
    return t;
}

std::size_t formatClock(float seconds, char* out, std::size_t size) {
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
