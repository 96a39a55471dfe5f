// The recording's text, version 2 (what the game writes) and version 1 (what older games wrote,
// which still replays): a recording of one game with the state its run was in, taps in their
// short exact line, and what a run killed while writing leaves.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/headless/recording_lines.hpp"
#include "platform/headless/replay.hpp"

namespace qv {
namespace {

Recording read(const std::string& text) {
    auto r = parseRecording(text, "r.qvreplay");
    if (auto* error = std::get_if<std::string>(&r)) {
        ADD_FAILURE() << *error << "\n--- for ---\n" << text;
        return {};
    }
    return std::get<Recording>(r);
}

InputEvent tap(float x, float y) {
    return {InputEvent::Kind::Tap, x, y, true, {}};
}

// As a game of the first version wrote it: absolute steps, every input on an "input" line, a
// frames line after each step with an input.
const std::string version1 =
    "quorvane-replay 1\nseed 1\nscreen 1920 1080\nfps 60\nscene game\ninstaller %\nlanguage %\n"
    "online 1\ndevice ed21b9393a470b48a505bc672c3b5670\nclock 1798922220\nleaderboard local\n"
    "frames 0\nframes 60\ninput 64 tap 960 247.5\nframes 65\ninput 164 tap 1872 158.22137\n"
    "frames 165\ninput 192 focus off\ninput 192 text Ann%20Lee\nframes 193\nframes 900\n";

TEST(RecordingFormat, AVersionOneRecordingReadsAsItAlwaysDid) {
    Recording r = read(version1);
    EXPECT_EQ(r.version, 1);
    EXPECT_EQ(r.scene, "game");
    EXPECT_EQ(r.startUnixSeconds, 1798922220);
    EXPECT_EQ(r.startFrame, 0u);
    EXPECT_FALSE(r.random.has_value());
    ASSERT_EQ(r.inputs.size(), 4u);
    EXPECT_EQ(r.inputs[0].frame, 64u);
    EXPECT_EQ(r.inputs[1].frame, 164u);
    EXPECT_EQ(r.inputs[1].event.y, 158.22137f);
    EXPECT_EQ(r.inputs[3].frame, 192u);
    EXPECT_EQ(r.inputs[3].event.text, "Ann Lee");
    EXPECT_EQ(r.frames, 900u);
    // Written again it is a version 2 recording of the very same run.
    Recording again = read(recordingText(r));
    EXPECT_EQ(again.version, 2);
    ASSERT_EQ(again.inputs.size(), r.inputs.size());
    for (std::size_t i = 0; i < r.inputs.size(); ++i) {
        EXPECT_EQ(again.inputs[i].frame, r.inputs[i].frame);
        EXPECT_EQ(again.inputs[i].event.x, r.inputs[i].event.x);
        EXPECT_EQ(again.inputs[i].event.text, r.inputs[i].event.text);
    }
    EXPECT_EQ(again.frames, r.frames);
    // Version 1 knows none of the second version's lines, and no cut run.
    for (const char* line : {"start 5\n", "value tapped 1\n", "12 RHAAAA RHAAAA\n"}) {
        std::string text = version1;
        text.insert(text.find("frames 0\n"), line);
        EXPECT_TRUE(std::holds_alternative<std::string>(parseRecording(text, "r"))) << line;
    }
    EXPECT_TRUE(
        std::holds_alternative<std::string>(parseRecording(version1 + "input 950 tap 1 1\n", "r")));
}

TEST(RecordingFormat, AGameRecordingKeepsTheStateItsRunWasInAndEveryTapExactly) {
    Recording r;
    r.seed = 3;
    r.screen = {1280, 720};
    r.scene = "game";
    r.startFrame = 8'640'123;
    r.random = Random::State{0x9e3779b9u, 0x7f4a7c15u, 0, 1};
    r.focused = false;
    r.backendNextId = 57;
    r.backendWaiting = {{55, "login"}, {56, "update_statistic"}};
    r.values = {{"tapped", "1"}, {"installer", ""}, {"odd name", "a b%"}};
    // Floats no short decimal gives back, the smallest and largest taps, and -0.
    const float odd = std::nextafter(1019.38654f, 2000.0f);
    const float tiny = std::numeric_limits<float>::denorm_min();
    r.inputs = {{8'640'123, tap(odd, tiny)},
                {8'640'130, tap(0.0f, 16384.0f)},
                {8'640'130, {InputEvent::Kind::Focus, 0, 0, true, {}}},
                {8'700'000, tap(-0.0f, 1.5f)}};
    r.frames = 8'800'000;
    std::string text = recordingText(r);
    // Steps count from the recording's start and from the input before.
    EXPECT_NE(text.find("\nstart 8640123\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\ninput 0 focus on\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nframes 159877\n"), std::string::npos) << text;
    Recording b = read(text);
    EXPECT_EQ(b.startFrame, r.startFrame);
    EXPECT_EQ(b.random, r.random);
    EXPECT_FALSE(b.focused);
    EXPECT_EQ(b.backendNextId, 57u);
    EXPECT_EQ(b.backendWaiting, r.backendWaiting);
    EXPECT_EQ(b.values, r.values);
    ASSERT_EQ(b.inputs.size(), r.inputs.size());
    for (std::size_t i = 0; i < r.inputs.size(); ++i) {
        EXPECT_EQ(b.inputs[i].frame, r.inputs[i].frame) << i;
        EXPECT_EQ(b.inputs[i].event.kind, r.inputs[i].event.kind) << i;
        EXPECT_EQ(std::signbit(b.inputs[i].event.x), std::signbit(r.inputs[i].event.x)) << i;
        EXPECT_EQ(b.inputs[i].event.x, r.inputs[i].event.x) << i;
        EXPECT_EQ(b.inputs[i].event.y, r.inputs[i].event.y) << i;
    }
    EXPECT_EQ(b.frames, r.frames);
}

const std::string header2 =
    "quorvane-replay 2\nseed 7\nscreen 1920 1080\nfps 60\nscene game\nstart 1000\n";

std::string tapLine(int steps, float x, float y) {
    std::string out = std::to_string(steps) + " ";
    recording_lines::appendFloatBits(out, x);
    out += " ";
    recording_lines::appendFloatBits(out, y);
    return out + "\n";
}

TEST(RecordingFormat, ARunKilledWhileWritingReplaysToItsLastInput) {
    // The last frames line is older than the inputs after it: the run went on to their steps.
    Recording r = read(header2 + "frames 0\n" + tapLine(20, 1, 1) + tapLine(30, 2, 2));
    EXPECT_EQ(r.frames, 1051u);
    // A frames line after them counts, as in a whole recording.
    r = read(header2 + "frames 0\n" + tapLine(20, 1, 1) + "frames 600\n");
    EXPECT_EQ(r.frames, 1600u);
    // Still an error: a line cut in two, or no frames line at all.
    EXPECT_TRUE(std::holds_alternative<std::string>(
        parseRecording(header2 + "frames 0\n" + tapLine(20, 1, 1) + "3 RHA", "r")));
    EXPECT_TRUE(
        std::holds_alternative<std::string>(parseRecording(header2 + tapLine(20, 1, 1), "r")));
}

TEST(RecordingFormat, ABadVersionTwoLineIsNamed) {
    struct Case {
        std::string line;
    } cases[] = {
        {"12 RHAAA RHAAAA"},          // five characters
        {"12 RHAAAAA RHAAAA"},        // seven
        {"12 RH*AAA RHAAAA"},         // not base64
        {"12 RHAAAB RHAAAA"},         // bits past the float's
        {"12 xAAAAA RHAAAA"},         // a negative coordinate
        {"12 RoAAAQ RHAAAA"},         // past 16384
        {"12 f_gAAA RHAAAA"},         // NaN
        {"12 RHAAAA"},                // one coordinate
        {"12 RHAAAA RHAAAA RHAAAA"},  // a word too many
        {"-1 RHAAAA RHAAAA"},
        {"1000000000001 RHAAAA RHAAAA"},
        {"input 5 tap 1e308 1"},
        {"start 5"},  // after the header's own start line and the frames line below
        {"random 00000000 00000000 00000000 00000000"},
        {"random 1 2 3 4"},
        {"focused 2"},
        {"backend-next 0"},
        {"backend-waiting 0 login"},
        {"value tapped"},
        {"frames 999999999999"},  // past the largest step once the start is added
    };
    for (const Case& c : cases) {
        std::string text = header2 + "frames 0\n" + c.line + "\nframes 10\n";
        auto r = parseRecording(text, "r.qvreplay");
        ASSERT_TRUE(std::holds_alternative<std::string>(r)) << c.line;
        EXPECT_NE(std::get<std::string>(r).find("r.qvreplay:8:"), std::string::npos)
            << std::get<std::string>(r) << " for " << c.line;
    }
    // The tap line the bad ones were made from reads.
    Recording good = read(header2 + "frames 0\n12 RHAAAA RHAAAA\nframes 20\n");
    ASSERT_EQ(good.inputs.size(), 1u);
    EXPECT_EQ(good.inputs[0].frame, 1012u);
    EXPECT_EQ(good.inputs[0].event.x, 960.0f);
}

}  // namespace
}  // namespace qv
