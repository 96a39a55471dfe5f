/*
 * Checks the names of the log levels and the lines the stderr log writes. Stderr is captured
 * around the calls, so the exact text can be compared, prefix and newline included. A listener is
 * tested separately because it hears messages even when the stderr output is silenced.
 */
#include "platform/services/log.hpp"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(Log, LevelNames) {
    EXPECT_STREQ(logLevelName(LogLevel::Info), "info");
    EXPECT_STREQ(logLevelName(LogLevel::Warning), "warning");
    EXPECT_STREQ(logLevelName(LogLevel::Error), "error");
}

TEST(StderrLog, WritesOnePrefixedLinePerCall) {
    StderrLog log;
    ::testing::internal::CaptureStderr();
    log.error("prefs.sqlite is damaged");
    log.info(std::string_view("not\0cut", 7).substr(0, 3));  // only the view's bytes
    log.warning("slow frame");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "quorvane: error: prefs.sqlite is damaged\n"
              "quorvane: info: not\n"
              "quorvane: warning: slow frame\n");
}

TEST(StderrLog, QuietSilencesStderrButNotTheListener) {
    StderrLog log;
    std::vector<std::pair<LogLevel, std::string>> heard;
    // The listener receives a view, so the text is copied into a string that can be compared
    // later. heard is captured by reference and must outlive the logging calls.
    log.setListener(
        [&](LogLevel level, std::string_view text) { heard.emplace_back(level, text); });

    log.setQuiet(true);
    ::testing::internal::CaptureStderr();
    log.warning("quiet line");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

    log.setQuiet(false);
    ::testing::internal::CaptureStderr();
    log.error("loud line");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "quorvane: error: loud line\n");

    // Both messages are expected in call order, the first of them logged while stderr was quiet.
    const std::vector<std::pair<LogLevel, std::string>> expected = {
        {LogLevel::Warning, "quiet line"}, {LogLevel::Error, "loud line"}};
    EXPECT_EQ(heard, expected);
}

}  // namespace
}  // namespace qv
