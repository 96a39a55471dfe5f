/*
 * Reads the system clock and turns Unix times into UTC text; both formatters go through one split
 * into calendar and clock fields.
 */
#include "platform/services/utc_time.hpp"

#include <chrono>
#include <cstdio>

namespace qv {
namespace {

struct UtcParts {
    int year;
    unsigned month, day, hour, minute, second, millis;
};

UtcParts splitUtc(std::int64_t unixMillis) {
    using namespace std::chrono;
    const sys_time<milliseconds> time{milliseconds(unixMillis)};
    // floor, not a cast, so times before 1970 land on the right day.
    const auto day = floor<days>(time);
    const year_month_day date{day};
    // Since the day was floored, the rest is never negative and fits the unsigned fields: -1 ms
    // falls on 1969-12-31 with 86399999 ms left, which is 23:59:59.999.
    const hh_mm_ss clock{floor<milliseconds>(time - day)};
    return {int(date.year()),
            unsigned(date.month()),
            unsigned(date.day()),
            unsigned(clock.hours().count()),
            unsigned(clock.minutes().count()),
            unsigned(clock.seconds().count()),
            unsigned(clock.subseconds().count())};
}

}  // namespace

std::int64_t unixMillisNow() {
    using namespace std::chrono;
    // The system clock can be set back, so a later call may return a smaller number.
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string formatUtcMillis(std::int64_t unixMillis) {
    const UtcParts t = splitUtc(unixMillis);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02u:%02u:%02u.%03uZ", t.year, t.month, t.day,
                  t.hour, t.minute, t.second, t.millis);
    return text;
}

std::string formatUtcCompact(std::int64_t unixSeconds) {
    // The split takes milliseconds, so the product must fit in 64 bits; 1 becomes 1000 and gives
    // "19700101T000001".
    const UtcParts t = splitUtc(unixSeconds * 1000);
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02u%02uT%02u%02u%02u", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    return text;
}

}  // namespace qv
