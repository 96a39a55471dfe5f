/*
 * Checks both UTC formatters against fixed times: the full form takes milliseconds, the compact
 * one takes seconds and leaves out the colons.
 */
#include "platform/services/utc_time.hpp"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(UtcTime, FormatsMillisecondsAsIso8601) {
    struct Case {
        std::int64_t unixMillis;
        const char* text;
    };
    for (const Case& c : {
             Case{0, "1970-01-01T00:00:00.000Z"}, Case{1797993000125, "2026-12-23T02:30:00.125Z"},
             Case{1709251199007, "2024-02-29T23:59:59.007Z"},  // leap day, padded millis
             Case{1709251200000, "2024-03-01T00:00:00.000Z"},
             Case{-1, "1969-12-31T23:59:59.999Z"},  // before 1970 rounds down, not toward 0
         }) {
        EXPECT_EQ(formatUtcMillis(c.unixMillis), c.text) << c.unixMillis;
    }
}

TEST(UtcTime, CompactFormIsSafeInFileNames) {
    // The same moment as 1797993000125 above without its milliseconds; the second value is the
    // leap day's last second.
    EXPECT_EQ(formatUtcCompact(1797993000), "20261223T023000");
    EXPECT_EQ(formatUtcCompact(1709251199), "20240229T235959");
}

}  // namespace
}  // namespace qv
