#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

// One kept event: its name and when it happened, both as text and as a number.
struct AnalyticsRecord {
    std::string name;
    std::string timeUtc;  // "2026-12-23T02:30:00.125Z"
    std::int64_t unixMillis = 0;

    friend bool operator==(const AnalyticsRecord&, const AnalyticsRecord&) = default;
};

// Where the game reports named moments of play (a run started, a menu opened).
class Analytics {
  public:
    virtual ~Analytics() = default;
    virtual void customEvent(std::string_view name) = 0;
};

}  // namespace qv
