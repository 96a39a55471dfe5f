// The centre dot while a game runs: the clock, the spin, the song, the first play's wait for the
// tutorial tap, the orientation safety net and the back-end score update.
#include "game/dot_and_time_controller.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "game/how_to_play.hpp"
#include "gamecore/game_time.hpp"
#include "platform/number_text.hpp"
#include "scene_pieces.hpp"
#include "support/engine_fixture.hpp"

namespace qv {
namespace {

void dotScene(Scene& scene) {
    testing::addDot(scene);
}

class DotTest : public ::testing::Test {
  protected:
    void SetUp() override { testing::sceneOptions = {}; }
    Scene& open(int plays, int song = 0) {
        f.store.setInt("plays", plays);
        f.store.setInt("song", song);
        Scene& s = f.open("game", dotScene);
        dot = s.findWithTag("centerdot");
        return s;
    }
    const std::string& clock() { return f.engine->scene()->findWithTag("clock")->text()->text; }
    bool started(std::string_view clip) const {
        return std::count(f.audio.started.begin(), f.audio.started.end(), clip) > 0;
    }

    testing::EngineFixture f;
    GameObject* dot = nullptr;
};

TEST(ClockText, RoundsHalvesUpWhileWholeSecondsTruncate) {
    struct Case {
        float seconds;
        const char* text;
    };
    for (Case c : {Case{0.0f, "0"},
                   {0.49f, "0"},
                   {0.5f, "1"},
                   {12.49f, "12"},
                   {12.5f, "13"},
                   {59.6f, "60"},
                   {99.5f, "100"},
                   {179.99f, "180"}}) {
        EXPECT_EQ(formatClock(c.seconds), c.text) << c.seconds;
    }
    // The medals count the same 59.6 s as 59.
    EXPECT_EQ(int(59.6f), 59);
}

// Away from halves the clock rounds the float itself, near them its shortest decimal text: both
// must give what rounding that text half away from zero gives, on either side of zero, near
// halves and whole seconds, up to and beyond the 1024 s where the shortcut stops.
TEST(ClockText, EveryWayOfRoundingAgreesWithTheShortestDecimal) {
    auto expected = [](float seconds) {
        char digits[64];
        std::string text(digits, writeShortestFixed(digits, sizeof digits, seconds));
        long whole = std::lround(std::stod(text));
        return whole == 0 ? std::string("0") : std::to_string(whole);
    };
    for (float start :
         {0.0f, 0.49f, 0.5f, 0.51f, 11.99f, 59.5f, 511.49f, 1023.5f, 1024.0f, 4096.5f})
        for (float sign : {1.0f, -1.0f}) {
            float v = sign * start;
            for (int i = 0; i < 2000; ++i, v = std::nextafter(v, sign * 1e9f)) {
                ASSERT_EQ(formatClock(v), expected(v)) << v;
            }
        }
    for (float v = -1100.0f; v < 1100.0f; v += 0.0137f) ASSERT_EQ(formatClock(v), expected(v)) << v;
    EXPECT_EQ(formatClock(-0.0f), "0");
    EXPECT_EQ(formatClock(-0.2f), "0");
    EXPECT_EQ(formatClock(-0.7f), "-1");
}

TEST(ClockText, ScoresCompareAsNumbers) {
    EXPECT_GT(parseScore("100"), parseScore("99"));
    EXPECT_EQ(parseScore("60"), 60);
    EXPECT_EQ(parseScore("0"), 0);
}

TEST_F(DotTest, LaterPlayRunsClockAndSpinFromTheFirstFrame) {
    open(1);
    // The build frame ran at 0 s already.
    EXPECT_EQ(clock(), "0");
    EXPECT_FLOAT_EQ(dot->transform().rotation(), -50.0f);  // 3000 degrees a second, clockwise
    EXPECT_TRUE(started("song0"));

    f.steps(29);  // the last frame ran at 0.4833 s
    EXPECT_EQ(clock(), "0");
    f.steps(1);  // 0.5 s
    EXPECT_EQ(clock(), "1");
    f.steps(720 - 30);
    EXPECT_EQ(clock(), "12");
}

TEST_F(DotTest, FirstPlayWaitsForTheTutorialTapThenCountsFromIt) {
    open(0);
    f.steps(90);
    EXPECT_EQ(clock(), "start");
    EXPECT_FLOAT_EQ(dot->transform().rotation(), 0.0f);
    EXPECT_TRUE(f.audio.started.empty());

    HowToPlay::tapped(*f.engine) = true;
    f.steps(1);
    const float tapTime = float(91.0 / 60.0);  // the tap was found in frame 91
    EXPECT_EQ(clock(), "0");
    EXPECT_TRUE(started("song0"));
    EXPECT_FLOAT_EQ(DotAndTimeController::timeUntilHowToPlayClicked(*f.engine), tapTime);
    EXPECT_FLOAT_EQ(dot->transform().rotation(), -50.0f);

    // 91 frames of waiting do not count: one second after the tap reads "1".
    f.steps(60);
    EXPECT_EQ(clock(), "1");
    EXPECT_NEAR(gameTime(*f.engine, 0), 1.0f + f.engine->deltaTime(), 1e-4f);
}

TEST_F(DotTest, SongPreferenceChoosesTheSourceAndOutOfRangeStaysSilent) {
    struct Case {
        int song;
        const char* clip;  // null: nothing plays
    };
    for (Case c : {Case{0, "song0"}, {3, "song3"}, {-1, nullptr}, {4, nullptr}, {100, nullptr}}) {
        testing::EngineFixture fresh;
        fresh.store.setInt("plays", 2);
        fresh.store.setInt("song", c.song);
        Scene& s = fresh.open("game", dotScene);
        fresh.steps(60);
        if (c.clip) {
            EXPECT_EQ(fresh.audio.started, std::vector<std::string>{c.clip}) << c.song;
        } else {
            EXPECT_TRUE(fresh.audio.started.empty()) << c.song;
        }
        // The game itself runs as usual.
        EXPECT_EQ(s.findWithTag("clock")->text()->text, "1") << c.song;
    }
}

TEST_F(DotTest, RegainedFocusForcesLandscapeTwiceATenthApart) {
    open(1);
    f.engine->input().focus(false);
    f.steps(1);
    EXPECT_EQ(f.display.orientationChanges, 0);

    f.engine->input().focus(true);
    f.steps(1);
    EXPECT_EQ(f.display.orientationChanges, 1);
    f.steps(5);
    EXPECT_EQ(f.display.orientationChanges, 1);
    f.steps(1);  // 0.1 s later
    EXPECT_EQ(f.display.orientationChanges, 2);
    auto lines = f.events("display");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(testing::hasField(lines[1], "value", "\"landscape_left\""));
}

TEST_F(DotTest, SubmitScoreSendsOneHighScoreUpdate) {
    open(1);
    f.board->setScore(testing::TableTransport::playerFor(f.device.installId), -1);
    f.board->signedIn = testing::TableTransport::playerFor(f.device.installId);
    dot->getBehaviour<DotAndTimeController>()->SubmitScore(0);
    ASSERT_EQ(f.board->requests.size(), 1u);
    EXPECT_EQ(f.board->requests[0].call, BackendRequest::Call::UpdateStatistic);
    // The answer comes in the next frame.
    EXPECT_TRUE(f.log.lines.empty());
    f.steps(1);
    auto sent = f.events("backend");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(testing::hasField(sent[0], "name", "\"High Score\""));
    EXPECT_TRUE(testing::hasField(sent[0], "value", "0"));
    ASSERT_EQ(f.log.lines.size(), 1u);
    EXPECT_EQ(f.log.lines[0].first, LogLevel::Info);
    EXPECT_EQ(f.log.lines[0].second, "Successfully submitted high score");
}

TEST(SubmitScoreFailure, LogsAWarningThenTheFullReport) {
    MemoryLog log;
    DotAndTimeController::FailureCallback(log, "/Client/UpdatePlayerStatistics: NotAuthorized");
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[0].first, LogLevel::Warning);
    EXPECT_EQ(log.lines[0].second,
              "Something went wrong with your API call. Here's some debug information:");
    EXPECT_EQ(log.lines[1].first, LogLevel::Error);
    EXPECT_EQ(log.lines[1].second, "/Client/UpdatePlayerStatistics: NotAuthorized");
}

}  // namespace
}  // namespace qv
