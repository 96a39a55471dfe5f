/*
 * Runs the SQLite event log against real files in a temporary folder, once starting with no file
 * and once with garbage in its place. Events go in through customEvent() and come back through
 * events(), either from the same object or from a second one opened on the same path. A MemoryLog
 * collects what the log reports, so each test can also demand silence or exactly one error.
 */
#include "platform/services/sqlite_analytics.hpp"

#include <gtest/gtest.h>

#include "platform/services/log.hpp"
#include "platform/services/utc_time.hpp"
#include "temp_folder.hpp"

namespace qv {
namespace {

TEST(SqliteAnalytics, KeepsEventsInOrderWithTheirTimeAcrossReopen) {
    test::TempFolder folder;
    const auto file = folder / "analytics.sqlite";
    MemoryLog log;

    // Clock readings on both sides of the writes bound each stored time, so no fixed clock is
    // needed.
    const std::int64_t before = unixMillisNow();
    {
        auto analytics = SqliteAnalytics::open(file, log);
        EXPECT_FALSE(analytics->inMemory());
        analytics->customEvent("run_started");
        analytics->customEvent("menu_opened");
        analytics->customEvent("run_started");
    }
    const std::int64_t after = unixMillisNow();

    // The first object was destroyed with its block, so these events can only have come from the
    // file.
    const auto events = SqliteAnalytics::open(file, log)->events();
    ASSERT_EQ(events.size(), 3u);
    const char* names[] = {"run_started", "menu_opened", "run_started"};
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].name, names[i]);
        EXPECT_GE(events[i].unixMillis, before);
        EXPECT_LE(events[i].unixMillis, after);
        EXPECT_EQ(events[i].timeUtc, formatUtcMillis(events[i].unixMillis));
        if (i > 0) {
            EXPECT_GE(events[i].unixMillis, events[i - 1].unixMillis);
        }
    }
    EXPECT_TRUE(log.lines.empty());
}

TEST(SqliteAnalytics, DamagedFileIsMovedAsideWithOneError) {
    test::TempFolder folder;
    const auto file = folder / "analytics.sqlite";
    // 5000 '#' characters lack the header that every SQLite database starts with.
    test::writeBytes(file, std::string(5000, '#'));
    MemoryLog log;

    auto analytics = SqliteAnalytics::open(file, log);
    EXPECT_TRUE(analytics->events().empty());
    analytics->customEvent("after_recovery");
    EXPECT_EQ(analytics->events().size(), 1u);

    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].first, LogLevel::Error);
    EXPECT_NE(log.lines[0].second.find(file.string()), std::string::npos);
    int moved = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        if (entry.path().filename().string().starts_with("analytics.sqlite.corrupt-")) {
            EXPECT_TRUE(test::readBytes(entry.path()) == std::string(5000, '#'));
            ++moved;
        }
    }
    EXPECT_EQ(moved, 1);
}

}  // namespace
}  // namespace qv
