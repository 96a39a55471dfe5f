// Numbers from outside (scripts and recordings) are checked the same way: a bad or out-of-range
// value stops with the line that holds it, and a recording cut off while it was written is an
// error, not a shorter run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/headless/checked_number.hpp"
#include "platform/headless/replay.hpp"
#include "platform/headless/script.hpp"

namespace qv {
namespace {

TEST(CheckedNumber, RefusesWhatIsNotAWholeNumberInRange) {
    EXPECT_EQ(readUnsigned("18446744073709551615", 0, UINT64_MAX), UINT64_MAX);
    for (const char* bad : {"-1", "18446744073709551616", "+1", "1.5", "", " 1", "1 ", "0x10"})
        EXPECT_FALSE(readUnsigned(bad, 0, UINT64_MAX)) << bad;
    EXPECT_EQ(readReal("2.5", 0, 10), 2.5);
    for (const char* bad : {"nan", "inf", "-inf", "1e308", "-0.5", "11", "1e"})
        EXPECT_FALSE(readReal(bad, 0, 10)) << bad;
    EXPECT_FALSE(readInteger("9", 10, 1000));
    EXPECT_FALSE(readInteger("1001", 10, 1000));
}

TEST(Script, RefusesNumbersOutOfRange) {
    const char* cases[] = {"nan tap 1 1\n",        "inf tap 1 1\n",     "1e10 tap 1 1\n",
                           "1 tap 1e308 5\n",      "1 tap 5 -1\n",      "1 tap nan 5\n",
                           "1 resize 1e308 100\n", "1 resize 100 15\n", "1 resize 100.5 100\n",
                           "1 resize 20000 100\n"};
    for (const char* text : cases) {
        auto r = parseScript(text);
        ASSERT_TRUE(std::holds_alternative<ScriptError>(r)) << text;
        EXPECT_EQ(std::get<ScriptError>(r).line, 1) << text;
    }
    EXPECT_TRUE(std::holds_alternative<std::vector<ScriptInput>>(
        parseScript("0 tap 0 0\n1 tap 16384 16384\n2 resize 16 16384\n")));
}

const std::string header =
    "quorvane-replay 1\nseed 7\nscreen 1920 1080\nfps 60\nscene game\ninstaller %\n"
    "language en\nonline 0\n";

TEST(Replay, ABadOrCutRecordingNamesItsLine) {
    struct Case {
        std::string text;
        int line;
    } cases[] = {
        {header + "input 3 tap 1 1\nframes 10", 10},  // the last line is cut off
        {header + "input 3 tap 1 1\nfra", 10},        // cut in the middle of a word
        {header + "input 3 tap 1 1\n", 9},            // no frames line at all
        {header + "input 3 tap 1 1\nframes 4\ninput 5 tap 1 1\n", 11},  // inputs after the last
        {header + "frames -5\n", 9},
        {header + "frames 1e3\n", 9},
        {"quorvane-replay 1\nseed -1\nscreen 1920 1080\nfps 60\nframes 1\n", 2},
        {"quorvane-replay 1\nseed 18446744073709551616\nscreen 1920 1080\nfps 60\nframes 1\n", 2},
        {"quorvane-replay 1\nseed 1\nscreen 0 1080\nfps 60\nframes 1\n", 3},
        {"quorvane-replay 1\nseed 1\nscreen 1920 99999\nfps 60\nframes 1\n", 3},
        {"quorvane-replay 1\nseed 1\nscreen 1920 1080\nfps 5\nframes 1\n", 4},
        {"quorvane-replay 1\nseed 1\nscreen 1920 1080\nfps nan\nframes 1\n", 4},
        {"quorvane-replay 1\nscreen 1920 1080\nfps 60\nframes 1\n", 4},  // no seed line
        {header + "input 3 tap 1e308 1\nframes 10\n", 9},
        {header + "input 3 tap nan 1\nframes 10\n", 9},
        {header + "input 3 resize 10 1080\nframes 10\n", 9},
        {header + "input 3 tap 1 1 1\nframes 10\n", 9},  // a word too many
        {header + "online 2\nframes 10\n", 9},
        {header + "clock -1\nframes 10\n", 9},
        {header + "input 3 share maybe\nframes 10\n", 9},
        {header + "input 3 online yes\nframes 10\n", 9},
        {header + "pref int plays 2147483648\nframes 10\n", 9},
        {header + "input 5 tap 1 1\nframes 4\n", 10},  // the count goes back before an input
    };
    for (const Case& c : cases) {
        auto r = parseRecording(c.text, "r.qvreplay");
        ASSERT_TRUE(std::holds_alternative<std::string>(r)) << c.text;
        EXPECT_NE(std::get<std::string>(r).find("r.qvreplay:" + std::to_string(c.line) + ":"),
                  std::string::npos)
            << std::get<std::string>(r) << "\n--- for ---\n"
            << c.text;
    }
}

TEST(Replay, ARecordingWrittenAsTheRunGoesReadsBackAfterEachStep) {
    auto file = std::filesystem::temp_directory_path() /
                ("qv_streamed_" + std::to_string(::getpid()) + ".qvreplay");
    Recording header;
    header.seed = 5;
    header.screen = {16, 16384};
    header.fps = 1000;
    header.scene = "game";
    std::string error;
    auto writer = RecordingWriter::open(file, header, error);
    ASSERT_TRUE(writer) << error;
    // Killed before the first input, it replays the steps it ran: none.
    auto empty = readRecording(file);
    ASSERT_TRUE(std::holds_alternative<Recording>(empty)) << std::get<std::string>(empty);
    writer->input(3, {InputEvent::Kind::Tap, 16, 16384, true, {}});
    writer->endStep(4);
    writer->endStep(5);  // nothing written in this step: no line
    writer->input(9, {InputEvent::Kind::Text, 0, 0, true, "a b"});
    writer->endStep(10);
    writer->input(12, {InputEvent::Kind::Focus, 0, 0, false, {}});
    // The process dies here: the file holds every step up to the last one with an input.
    auto r = readRecording(file);
    ASSERT_TRUE(std::holds_alternative<Recording>(r)) << std::get<std::string>(r);
    EXPECT_EQ(std::get<Recording>(r).frames, 10u);
    EXPECT_EQ(std::get<Recording>(r).inputs.size(), 2u);
    writer->endStep(13);
    // A simulated second without inputs writes the count too.
    writer->endStep(1012);
    r = readRecording(file);
    ASSERT_TRUE(std::holds_alternative<Recording>(r)) << std::get<std::string>(r);
    EXPECT_EQ(std::get<Recording>(r).frames, 13u);
    writer->endStep(1013);
    r = readRecording(file);
    ASSERT_TRUE(std::holds_alternative<Recording>(r)) << std::get<std::string>(r);
    EXPECT_EQ(std::get<Recording>(r).frames, 1013u);
    EXPECT_TRUE(writer->finish(2000));
    r = readRecording(file);
    ASSERT_TRUE(std::holds_alternative<Recording>(r)) << std::get<std::string>(r);
    EXPECT_EQ(std::get<Recording>(r).frames, 2000u);
    EXPECT_EQ(std::get<Recording>(r).inputs.size(), 3u);
    std::filesystem::remove(file);
}

}  // namespace
}  // namespace qv
