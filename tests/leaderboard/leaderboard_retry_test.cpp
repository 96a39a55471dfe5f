// A leaderboard that did not answer is asked again by itself, on the game's clock: the sign-in
// after 1 s, 2 s, 4 s, ... at most 5 minutes (never sooner than the service's Retry-After), and
// at once at the first scene start that finds the internet again; a best until the service's
// final word about it. Every delay is counted in steps, so nothing here waits in real time.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/dot_and_time_controller.hpp"
#include "gamecore/game_result.hpp"
#include "gamecore/high_score_outbox.hpp"
#include "gamecore/retry_timer.hpp"
#include "leaderboard/leader_boards_setup.hpp"
#include "leaderboard_test_support.hpp"
#include "menus/test.hpp"
#include "support/trace_reader.hpp"

namespace qv::testing {
namespace {

using Kind = BackendService::Error::Kind;
using Status = BackendService::Submission::Status;
using Call = BackendRequest::Call;
constexpr int fps = 60;

BackendService::Error blip(double retryAfter = 0) {
    return {Kind::Unreachable, "HTTP 503 from the service: busy", retryAfter};
}

GameResult newBest(std::int64_t seconds) {
    GameResult r;
    r.seconds = seconds;
    r.clock = std::to_string(seconds);
    r.newBest = true;
    return r;
}

class Retries : public LeaderboardTest {
  protected:
    void SetUp() override {
        LeaderboardTest::SetUp();
        f.device.internetFixed = true;
        f.open("empty", emptyScene);
    }
    void startNetworkedServices() {
        qv::Test::kickoffNetworkedServices(*f.engine) = true;
        LeaderBoardsSetup setup(*f.engine);
        setup.initializeLeaderboards();
    }
    void runSeconds(double seconds) { f.steps(int(std::lround(seconds * fps))); }
    // The steps in which the game sent `call`.
    std::vector<std::int64_t> stepsOf(std::string_view call) const {
        std::vector<std::int64_t> out;
        for (const std::string& l : f.events("backend"))
            if (text(l, "call") == call) out.push_back(frameOf(l));
        return out;
    }
    // The steps in which answers to `call` arrived.
    std::vector<std::int64_t> answersTo(std::string_view call) const {
        std::vector<std::int64_t> out;
        for (const std::string& l : f.events("backend_answer"))
            if (text(l, "call") == call) out.push_back(frameOf(l));
        return out;
    }
    // The seconds of the game's clock from each answer to `call` to the next request of it:
    // the waits the game chose.
    std::vector<double> waitsOf(std::string_view call) const {
        std::vector<std::int64_t> sent = stepsOf(call), answered = answersTo(call);
        std::vector<double> out;
        for (std::size_t i = 1; i < sent.size() && i - 1 < answered.size(); ++i)
            out.push_back(double(sent[i] - answered[i - 1]) / fps);
        return out;
    }
    bool signedIn() { return LeaderBoardsSetup::devicesBackendId(*f.engine).has_value(); }
};

struct SignInCase {
    const char* what;
    std::vector<BackendService::Error> failures;
    std::vector<double> gaps;  // seconds from each failure to the next sign-in
};

class SignInRetries : public Retries, public ::testing::WithParamInterface<SignInCase> {};

TEST_P(SignInRetries, AFailedSignInIsTriedAgainAfterAGrowingDelayUntilItGoesThrough) {
    f.board->failNext[Call::SignIn] = GetParam().failures;
    startNetworkedServices();
    double waited = 0;
    for (double gap : GetParam().gaps) waited += gap;
    runSeconds(waited + 600);
    EXPECT_EQ(waitsOf("login"), GetParam().gaps);
    EXPECT_TRUE(signedIn());
    EXPECT_EQ(f.board->signedIn, TableTransport::playerFor(f.device.installId));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SignInRetries,
    ::testing::Values(SignInCase{"first", {}, {}},
                      SignInCase{"blips", {blip(), blip(), blip()}, {1, 2, 4}},
                      SignInCase{"longest",
                                 std::vector<BackendService::Error>(11, blip()),
                                 {1, 2, 4, 8, 16, 32, 64, 128, 256, 300, 300}},
                      SignInCase{"retryAfter", {blip(10), blip()}, {10, 2}},
                      SignInCase{"shortRetryAfter", {blip(0.5)}, {1}},
                      // A service that asks for a day is asked again after an hour.
                      SignInCase{"longRetryAfter", {blip(86400)}, {3600}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(Retries, ARefusedSignInIsNotTriedAgain) {
    f.board->failNext[Call::SignIn] = {{Kind::Refused, "HTTP 400: bad_install_secret", 0}};
    startNetworkedServices();
    runSeconds(600);
    EXPECT_EQ(stepsOf("login").size(), 1u);
    EXPECT_FALSE(signedIn());
}

TEST_F(Retries, ATryThatComesDueOfflineWaitsForTheFirstSceneThatFindsTheInternet) {
    f.board->failNext[Call::SignIn] = {blip()};
    startNetworkedServices();
    f.steps(2);
    // The internet goes before the try is due; a scene start reads that.
    f.device.internetFixed = false;
    f.engine->loadScene("empty");
    runSeconds(600);
    ASSERT_EQ(stepsOf("login").size(), 1u) << "no try without the internet";
    f.device.internetFixed = true;
    f.engine->loadScene("empty");
    f.steps(1);
    const std::vector<std::int64_t> at = stepsOf("login");
    ASSERT_EQ(at.size(), 2u);
    EXPECT_EQ(at[1], frameOf(f.events("scene_loaded").back())) << "at once, in that step";
    f.steps(2);
    EXPECT_TRUE(signedIn());
}

TEST_F(Retries, ASceneThatFindsTheInternetAgainTriesAtOnceButNotBeforeTheServiceAsked) {
    f.board->failNext[Call::SignIn] = {blip(), blip(30)};
    startNetworkedServices();
    f.steps(2);
    f.device.internetFixed = false;
    f.engine->loadScene("empty");
    f.steps(10);
    f.device.internetFixed = true;
    f.engine->loadScene("empty");  // the internet is back: the try waits no longer
    f.steps(3);
    ASSERT_EQ(stepsOf("login").size(), 2u);
    // The service asked for 30 s: a scene that finds the internet does not ask sooner.
    f.device.internetFixed = false;
    f.engine->loadScene("empty");
    f.steps(10);
    f.device.internetFixed = true;
    f.engine->loadScene("empty");
    runSeconds(29);
    EXPECT_EQ(stepsOf("login").size(), 2u);
    runSeconds(1);
    f.steps(2);
    EXPECT_EQ(stepsOf("login").size(), 3u);
    EXPECT_TRUE(signedIn());
}

// A sign-in that goes through late does what a first one does: the best that waited goes out,
// and the leaderboard screen open since before shows the player's row and name field.
TEST_F(Retries, ALateSignInSendsWhatWaitedAndShowsTheOpenScreensRow) {
    f.board->fill(12);
    f.board->setName(TableTransport::playerFor(f.device.installId), "Ann");
    f.board->setScore(TableTransport::playerFor(f.device.installId), 7, true);
    f.board->failNext[Call::SignIn] = {blip(), blip()};
    f.board->needsSignIn = true;
    startNetworkedServices();
    submitHighScore(*f.engine, newBest(75), &DotAndTimeController::FailureCallback);
    Screen& s = open();
    EXPECT_EQ(s.usersIndex, -1) << "not signed in yet";
    runSeconds(4);
    ASSERT_TRUE(signedIn());
    EXPECT_TRUE(f.outbox.waiting().empty());
    EXPECT_EQ(f.board->player(TableTransport::playerFor(f.device.installId))->best, 75);
    f.steps(2);
    EXPECT_GE(s.usersIndex, 0);
    EXPECT_TRUE(sameColor(row(s.usersIndex % Screen::rowsPerPage + 1).color, Screen::red));
    EXPECT_TRUE(tagged("nameEntry").inputField()->enabled());
    EXPECT_EQ(tagged("nameEntry").inputField()->text(), "Ann");
}

struct VerdictCase {
    const char* what;
    Status verdict;
    bool ranked;         // the best reaches the board
    const char* logged;  // a line the log holds
};

class Verdicts : public Retries, public ::testing::WithParamInterface<VerdictCase> {};

// A queued best waits in the outbox, asked about after 1 s, 2 s, 4 s, ..., until a final
// verdict takes it out; the home screen's best is the player's, whatever the verdict.
TEST_P(Verdicts, AQueuedBestIsAskedAboutUntilItsVerdict) {
    const VerdictCase& c = GetParam();
    signedInAs(TableTransport::playerFor(f.device.installId));
    f.board->queues = true;
    f.board->stillQueued = 3;
    f.board->verdict = c.verdict;
    f.board->reason = "the replayed game ended at 312, not at 324";
    submitHighScore(*f.engine, newBest(324), &DotAndTimeController::FailureCallback);
    f.steps(1);
    ASSERT_EQ(f.outbox.waiting().size(), 1u);
    EXPECT_FALSE(f.outbox.waiting()[0].submission.empty());
    runSeconds(60);
    // The first question a second after the service queued it, then 2 s, 4 s, 8 s later.
    ASSERT_FALSE(stepsOf("get_submission").empty());
    EXPECT_EQ(stepsOf("get_submission")[0] - answersTo("update_statistic")[0], fps);
    EXPECT_EQ(waitsOf("get_submission"), (std::vector<double>{2, 4, 8}));
    EXPECT_EQ(f.board->questionsAsked, 4);
    EXPECT_TRUE(f.outbox.waiting().empty());
    const TableTransport::Player* me =
        f.board->player(TableTransport::playerFor(f.device.installId));
    EXPECT_EQ(me && me->best == 324, c.ranked);
    bool found = false;
    for (const auto& [level, line] : f.log.lines)
        found = found || line.find(c.logged) != std::string::npos;
    EXPECT_TRUE(found) << c.logged;
    runSeconds(600);
    EXPECT_EQ(f.board->questionsAsked, 4) << "a final verdict ends the questions";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Verdicts,
    ::testing::Values(VerdictCase{"accepted", Status::Accepted, true, "again and ranks it"},
                      VerdictCase{"unchanged", Status::Unchanged, false, "keeps a best above"},
                      VerdictCase{"replaced", Status::Replaced, false, "gave way to a newer best"},
                      VerdictCase{"rejected", Status::Rejected, false, "not at 324"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(Retries, ASubmissionTheServiceDoesNotKnowIsLoggedAndLetGo) {
    signedInAs(TableTransport::playerFor(f.device.installId));
    f.outbox.add(highScoreStatistic, 90, "r", "T.1");
    f.outbox.markQueued(f.outbox.waiting()[0].id, "404");
    sendWaitingHighScores(*f.engine, &DotAndTimeController::FailureCallback);
    f.steps(2);
    EXPECT_TRUE(f.outbox.waiting().empty());
    EXPECT_EQ(f.log.count(LogLevel::Warning), 1u);
    runSeconds(60);
    EXPECT_EQ(f.board->questionsAsked, 1);
}

// Busy or resting (429, 503) is "later", never "no": the best stays and goes again after the
// growing delay, and never sooner than the service asked.
TEST_F(Retries, ABusyServiceKeepsTheBestUntilItTakesIt) {
    signedInAs(TableTransport::playerFor(f.device.installId));
    f.board->failNext[Call::UpdateStatistic] = {{Kind::Unreachable, "HTTP 429: rate_limited", 5},
                                                {Kind::Unreachable, "HTTP 503: queue_full", 1}};
    submitHighScore(*f.engine, newBest(40), &DotAndTimeController::FailureCallback);
    runSeconds(30);
    EXPECT_EQ(waitsOf("update_statistic"), (std::vector<double>{5, 2}));
    EXPECT_TRUE(f.outbox.waiting().empty());
    EXPECT_EQ(f.board->player(TableTransport::playerFor(f.device.installId))->best, 40);
}

// A game's recording says how many tries failed and when the next is due; the service reads
// the same text from any recording, so only that form is taken.
TEST(RetryState, ReadsOnlyACountAndAStep) {
    const std::pair<const char*, bool> cases[] = {
        {"0", true},     {"3 20341", true}, {"", false},      {"-1", false},   {"3 ", false},
        {"3  5", false}, {"x", false},      {"3 5 6", false}, {"3 -5", false}, {" 3", false},
    };
    for (auto [text, ok] : cases) EXPECT_EQ(parseRetryState(text).has_value(), ok) << text;
    std::optional<RetryState> s = parseRetryState("3 20341");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->tries, 3);
    EXPECT_EQ(s->due, 20341u);
    // However many tries a recording claims, the wait stays within 5 minutes.
    GrowingDelay d;
    d.setTries(2147483647);
    EXPECT_EQ(d.next(), GrowingDelay::longest);
    EXPECT_EQ(d.next(), GrowingDelay::longest);
}

// Calls that belong to the run: they outlive scene loads and keep their order, and wait, as
// the game's clock does, while the app is in the background.
TEST(RunCalls, OutliveScenesKeepTheirOrderAndWaitInTheBackground) {
    EngineFixture f;
    f.open("one", emptyScene);
    std::vector<std::pair<int, std::uint64_t>> ran;
    Engine& e = *f.engine;
    e.callAtFrame(e.frame() + 30, [&] { ran.push_back({2, e.frame()}); });
    e.callAtFrame(e.frame() + 10, [&] { ran.push_back({1, e.frame()}); });
    e.callAtFrame(e.frame() + 30, [&] { ran.push_back({3, e.frame()}); });
    const std::uint64_t start = e.frame();
    f.steps(5);
    e.registerScene("two", emptyScene);
    e.loadScene("two");
    f.steps(10);
    e.input().focus(false);
    f.steps(40);
    ASSERT_EQ(ran.size(), 1u) << "none while in the background";
    e.input().focus(true);
    f.steps(1);
    ASSERT_EQ(ran.size(), 3u);
    EXPECT_EQ(ran[0], (std::pair<int, std::uint64_t>{1, start + 10}));
    EXPECT_EQ(ran[1].first, 2);
    EXPECT_EQ(ran[2].first, 3);
    EXPECT_EQ(ran[1].second, ran[2].second);
}

}  // namespace
}  // namespace qv::testing
