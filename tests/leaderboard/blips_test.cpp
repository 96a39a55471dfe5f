// The real service on a loopback port behind a proxy that fails some requests, as a service
// that blips: a failed sign-in, a busy answer to the best (429 with Retry-After) and a failed
// question about its verdict lose nothing, and the session's best reaches the board in the same
// run; a best that waits for its verdict when the game closes is asked about at the next start;
// a best the service's verifier rejects is logged with the service's reason and leaves the
// outbox, while the home screen keeps it.
#include <algorithm>
#include <functional>
#include <string>

#include "blip_proxy.hpp"
#include "online_rig.hpp"
#include "platform/engine.hpp"
#include "platform/scene.hpp"
#include "platform/services/data_paths.hpp"
#include "platform/services/log.hpp"
#include "platform/services/preference_store.hpp"
#include "platform/services/score_outbox.hpp"
#include "platform/services/sqlite_preference_store.hpp"
#include "support/trace_reader.hpp"

namespace qv::online {
namespace {

// Boots install `n` with the autopilot and plays one game, then runs on until `done` says so
// or `afterSeconds` of the game's clock have gone by after the game. Gives the game's clock.
std::string playAndWait(OnlineRig& rig, int n, double afterSeconds,
                        const std::function<bool(Session&)>& done) {
    fs::create_directories(rig.install(n));
    RunOptions o;
    o.headless = true;
    o.autoplay = true;
    o.seed = std::uint64_t(n);
    o.dataDir = rig.install(n);
    o.online = true;
    o.backendUrl = rig.gameUrl.empty() ? rig.url() : rig.gameUrl;
    o.seconds = 7200;
    o.trace = rig.install(n) / "game.jsonl";
    auto created = Session::create(o, {}, false);
    if (!std::holds_alternative<std::unique_ptr<Session>>(created)) return {};
    Session& s = *std::get<std::unique_ptr<Session>>(created);
    double gameOverAt = -1;
    while (s.step()) {
        Engine& e = s.engine();
        if (gameOverAt < 0 && e.services().prefs->getInt("plays", 0) >= 1 &&
            e.scene()->name() == "home")
            gameOverAt = e.time();
        if (gameOverAt >= 0 && (done(s) || e.time() > gameOverAt + afterSeconds)) break;
    }
    s.finish();
    std::vector<std::string> overs = testing::eventLines(testing::readLines(*o.trace), "game_over");
    return overs.empty() ? std::string() : testing::text(overs[0], "clock").value_or("");
}

bool outboxEmpty(Session& s) {
    return s.engine().services().outbox->waiting().empty();
}

std::vector<std::string> answersTo(const std::vector<std::string>& trace, std::string_view call) {
    std::vector<std::string> out;
    for (const std::string& l : testing::eventLines(trace, "backend_answer"))
        if (testing::text(l, "call") == call) out.push_back(l);
    return out;
}

std::vector<std::string> requestsOf(const std::vector<std::string>& trace, std::string_view call) {
    std::vector<std::string> out;
    for (const std::string& l : testing::eventLines(trace, "backend"))
        if (testing::text(l, "call") == call) out.push_back(l);
    return out;
}

std::vector<WaitingScore> outboxOf(const OnlineRig& rig, int n) {
    MemoryLog log;
    return SqliteScoreOutbox::open(rig.install(n) / kOutboxFileName, log)->waiting();
}

TEST(Blips, AFailedSignInABusyServiceAndAFailedQuestionLoseNoBest) {
    OnlineRig rig("blips");
    BlipProxy proxy(rig.port(), {{"POST", "/v1/sign-in", 1, 503, "1"},
                                 {"POST", "/v1/statistics", 1, 429, "3"},
                                 {"GET", "/v1/submissions/", 1, 502, ""}});
    rig.gameUrl = proxy.url();
    const std::string clock = playAndWait(rig, 1, 900, outboxEmpty);
    ASSERT_FALSE(clock.empty());

    std::vector<std::string> trace = testing::readLines(rig.install(1) / "game.jsonl");
    // The sign-in failed once and went through by itself, a second later on the game's clock.
    std::vector<std::string> signIns = answersTo(trace, "login");
    ASSERT_GE(signIns.size(), 2u);
    EXPECT_EQ(testing::text(signIns[0], "result"), "unreachable");
    EXPECT_EQ(testing::text(signIns[1], "result"), "ok");
    std::vector<std::string> logins = requestsOf(trace, "login");
    ASSERT_GE(logins.size(), 2u);
    EXPECT_GE(testing::frameOf(logins[1]) - testing::frameOf(signIns[0]), 60);
    // The busy answer said when to come back, and the best went again no sooner.
    std::vector<std::string> sent = requestsOf(trace, "update_statistic");
    std::vector<std::string> answered = answersTo(trace, "update_statistic");
    ASSERT_EQ(sent.size(), 2u);
    ASSERT_EQ(answered.size(), 2u);
    EXPECT_EQ(testing::number(answered[0], "retry_after"), 3);
    EXPECT_GE(testing::frameOf(sent[1]) - testing::frameOf(answered[0]), 3 * 60);
    EXPECT_EQ(testing::text(answered[1], "status"), "queued");
    // Asked about until the verdict, through the failed question.
    std::vector<std::string> verdicts = answersTo(trace, "get_submission");
    ASSERT_GE(verdicts.size(), 2u);
    EXPECT_EQ(testing::text(verdicts[0], "result"), "unreachable");
    EXPECT_EQ(testing::text(verdicts.back(), "status"), "accepted");
    EXPECT_TRUE(outboxOf(rig, 1).empty());

    std::vector<ServiceRow> rows = rig.board();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].playerId, rig.playerOf(1));
    EXPECT_EQ(std::to_string(rows[0].value), clock);
    EXPECT_GE(proxy.seen("POST", "/v1/sign-in"), 2);
}

TEST(Blips, ABestWaitingForItsVerdictIsAskedAboutAtTheNextStart) {
    OnlineRig rig("verdict_restart");
    // The game closes in the step the service's "queued" arrives.
    auto queued = [](Session& s) {
        std::vector<WaitingScore> w = s.engine().services().outbox->waiting();
        return !w.empty() && !w[0].submission.empty();
    };
    const std::string clock = playAndWait(rig, 1, 600, queued);
    ASSERT_FALSE(clock.empty());
    std::vector<WaitingScore> kept = outboxOf(rig, 1);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(std::to_string(kept[0].value), clock);
    EXPECT_FALSE(kept[0].submission.empty());
    ASSERT_TRUE(rig.waitForBoard(1));  // the service played it meanwhile

    // The next start asks, and the verdict takes it out; it is never sent twice.
    rig.run(1, "", 10);
    std::vector<std::string> trace = testing::readLines(rig.install(1) / "run.jsonl");
    EXPECT_TRUE(requestsOf(trace, "update_statistic").empty());
    std::vector<std::string> verdicts = answersTo(trace, "get_submission");
    ASSERT_EQ(verdicts.size(), 1u);
    EXPECT_EQ(testing::text(verdicts[0], "status"), "accepted");
    EXPECT_TRUE(outboxOf(rig, 1).empty());
}

TEST(Blips, ARejectedBestIsLoggedWithTheServicesReasonAndTheHomeScreenKeepsIt) {
    OnlineRig rig("rejected");
    BlipProxy proxy(rig.port(), {});
    // One second less than the game's clock: the service's replay ends elsewhere.
    proxy.rewriteScores([](nlohmann::json& body) {
        if (body.contains("value") && body["value"].get<std::int64_t>() > 0)
            body["value"] = body["value"].get<std::int64_t>() - 1;
    });
    rig.gameUrl = proxy.url();
    const std::string clock = playAndWait(rig, 1, 900, outboxEmpty);
    ASSERT_FALSE(clock.empty());
    ASSERT_NE(clock, "0");

    std::vector<std::string> trace = testing::readLines(rig.install(1) / "game.jsonl");
    std::vector<std::string> verdicts = answersTo(trace, "get_submission");
    ASSERT_FALSE(verdicts.empty());
    EXPECT_EQ(testing::text(verdicts.back(), "status"), "rejected");
    const std::string reason =
        "the replayed game ended at " + clock + ", not at " + std::to_string(std::stoll(clock) - 1);
    bool logged = false;
    for (const std::string& l : testing::eventLines(trace, "log"))
        logged = logged || testing::text(l, "text").value_or("").find(reason) != std::string::npos;
    EXPECT_TRUE(logged) << reason;
    EXPECT_TRUE(outboxOf(rig, 1).empty());
    EXPECT_TRUE(rig.board().empty());
    MemoryLog log;
    auto prefs = SqlitePreferenceStore::open(rig.install(1) / kPrefsFileName, log);
    EXPECT_EQ(prefs->getString("bestTime", "0"), clock);
}

}  // namespace
}  // namespace qv::online
