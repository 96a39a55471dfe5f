/*
 * Converts between Unix seconds and local time text that carries its UTC offset, and moves a
 * moment by whole calendar days. Formatting and day steps follow the process's time zone; parsing
 * uses only the offset in the text, so it gives the same result in any zone.
 */
#include "platform/services/local_time.hpp"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace qv {

std::int64_t SystemWallClock::unixSecondsNow() const {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

namespace {

std::string format(const std::tm& local) {
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
    long offset = local.tm_gmtoff;
    char sign = offset < 0 ? '-' : '+';
    // The division works on the size alone, the sign being kept apart: -12600 becomes '-', 3 hours
    // and 30 minutes, written "-03:30".
    if (offset < 0) offset = -offset;
    // Offsets are at most a day, so each part has two digits.
    const int hours = int(offset / 3600 % 100), minutes = int(offset % 3600 / 60);
    const char zone[] = {sign, char('0' + hours / 10),   char('0' + hours % 10),
                         ':',  char('0' + minutes / 10), char('0' + minutes % 10),
                         '\0'};
    return std::string(date) + zone;
}

}  // namespace

LocalMoment localMoment(std::int64_t unixSeconds) {
    std::time_t t = std::time_t(unixSeconds);
    std::tm local{};
    localtime_r(&t, &local);
    return {unixSeconds, format(local)};
}

LocalMoment addLocalCalendarDays(std::int64_t unixSeconds, int days) {
    std::time_t t = std::time_t(unixSeconds);
    std::tm local{};
    localtime_r(&t, &local);
    // mktime carries a day past the month's end: 35 March becomes 4 April.
    local.tm_mday += days;
    // Let mktime decide whether summer time is in force on the new date.
    local.tm_isdst = -1;
    std::time_t later = std::mktime(&local);
    return localMoment(std::int64_t(later));
}

std::optional<std::int64_t> parseIso8601WithOffset(const std::string& text) {
    int y, mo, d, h, mi, s, oh, om;
    char sign;
    int used = 0;
    // %n is not counted among the 9 fields; it records how much was read, so trailing text fails
    // the size check.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c%2d:%2d%n", &y, &mo, &d, &h, &mi, &s,
                    &sign, &oh, &om, &used) != 9 ||
        used != int(text.size()) || (sign != '+' && sign != '-'))
        return std::nullopt;
    using namespace std::chrono;
    year_month_day date{year(y), month(unsigned(mo)), day(unsigned(d))};
    if (!date.ok()) return std::nullopt;
    // Reads the fields as if they were UTC; taking off the offset then gives the real moment:
    // 10:00 at +02:00 loses 7200 seconds and becomes 08:00 UTC.
    std::int64_t utc = sys_days(date).time_since_epoch().count() * 86400 + h * 3600 + mi * 60 + s;
    std::int64_t offset = (oh * 3600 + om * 60) * (sign == '-' ? -1 : 1);
    return utc - offset;
}

}  // namespace qv
