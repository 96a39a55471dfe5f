#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace qv {

// The machine's clock, so tests can fix "now".
class WallClock {
  public:
    virtual ~WallClock() = default;
    virtual std::int64_t unixSecondsNow() const = 0;
};

class SystemWallClock : public WallClock {
  public:
    std::int64_t unixSecondsNow() const override;
};

class FixedWallClock : public WallClock {
  public:
    explicit FixedWallClock(std::int64_t unixSeconds = 0) : now(unixSeconds) {}
    std::int64_t unixSecondsNow() const override { return now; }
    std::int64_t now;
};

// A moment as the local time zone (TZ) shows it.
struct LocalMoment {
    std::int64_t unixSeconds = 0;
    std::string iso8601;  // "2026-04-04T10:00:00+02:00": local date and time with its UTC offset
};

LocalMoment localMoment(std::int64_t unixSeconds);

// The same local wall-clock time `days` calendar days later, in the local time zone: 10:00 on
// 20 March plus 15 days is 10:00 on 4 April also when summer time starts in between (the day
// of the change is 23 hours long). A local time the change skips moves forward by the gap.
LocalMoment addLocalCalendarDays(std::int64_t unixSeconds, int days);

// Parses what localMoment writes; nothing for anything else.
std::optional<std::int64_t> parseIso8601WithOffset(const std::string& text);

}  // namespace qv
