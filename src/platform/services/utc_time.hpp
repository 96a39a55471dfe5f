#pragma once
#include <cstdint>
#include <string>

namespace qv {

// Milliseconds since 1970-01-01T00:00:00Z, from the system clock.
std::int64_t unixMillisNow();

// ISO 8601 with milliseconds, e.g. "2026-12-23T02:30:00.125Z".
std::string formatUtcMillis(std::int64_t unixMillis);

// The compact form used in file names, e.g. "20261223T023000".
std::string formatUtcCompact(std::int64_t unixSeconds);

}  // namespace qv
