// Scores count only after their game was played again: a real autoplay game is taken, a forged
// value, an edited recording and another install's recording are not.
#include <gtest/gtest.h>

#include <cctype>
#include <mutex>
#include <thread>

#include "gamecore/game_time.hpp"
#include "platform/headless/replay.hpp"
#include "ranking/rules.hpp"
#include "ranking/sqlite_store.hpp"
#include "ranking/verify_recording.hpp"
#include "server/server_fixtures.hpp"
#include "server/service_rig.hpp"

namespace qv::test {
namespace {

using nlohmann::json;

const std::string kBoard = "/v1/leaderboard?statistic=High%20Score";

json statistic(std::int64_t value, const std::string& recording) {
    return {{"name", "High Score"}, {"value", value}, {"recording", recording}};
}

class ReplayVerification : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        games = new TempFolder();
        game = new RecordedGame(recordAutoplayGame(*games / "install-a", 3));
    }
    static void TearDownTestSuite() {
        delete game;
        delete games;
    }
    static TempFolder* games;
    static RecordedGame* game;
};
TempFolder* ReplayVerification::games = nullptr;
RecordedGame* ReplayVerification::game = nullptr;

TEST_F(ReplayVerification, ARealGameCountsOnceReplayed) {
    ServiceRig rig;
    std::string token = rig.signIn(game->deviceId);
    std::int64_t value = std::stoll(game->clock);
    auto queued = rig.post("/v1/statistics", statistic(value, game->recording), token);
    ASSERT_EQ(queued.status, 202) << queued.body.dump();
    EXPECT_EQ(queued.body["status"], "queued");
    auto verdict = rig.verdict(queued.body["submission_id"], token);
    EXPECT_EQ(verdict["status"], "accepted") << verdict.dump();
    auto board = rig.get(kBoard);
    ASSERT_EQ(board.body["entries"].size(), 1u);
    EXPECT_EQ(board.body["entries"][0]["value"], value);
    EXPECT_EQ(board.body["entries"][0]["position"], 0);
    EXPECT_EQ(board.body["entries"][0]["player_id"], token.substr(0, token.find('.')));
    // With the player's token the answer also says where the player stands.
    auto mine = rig.get(kBoard + "&max=1", token);
    EXPECT_EQ(mine.body["player"]["position"], 0);
    EXPECT_EQ(mine.body["player"]["value"], value);
    EXPECT_FALSE(board.body.contains("player"));
    // The same value again is not above the best: said at once, nothing queued.
    auto again = rig.post("/v1/statistics", statistic(value, game->recording), token);
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(again.body["status"], "unchanged");
}

TEST_F(ReplayVerification, AForgedValueIsRefusedWithTheReplayedClock) {
    ServiceRig rig;
    std::string token = rig.signIn(game->deviceId);
    std::int64_t forged = std::stoll(game->clock) + 1;
    auto queued = rig.post("/v1/statistics", statistic(forged, game->recording), token);
    ASSERT_EQ(queued.status, 202);
    auto verdict = rig.verdict(queued.body["submission_id"], token);
    EXPECT_EQ(verdict["status"], "rejected");
    EXPECT_EQ(verdict["reason"],
              "the replayed game ended at " + game->clock + ", not at " + std::to_string(forged));
    EXPECT_EQ(rig.get(kBoard).body["total"], 0);
}

TEST_F(ReplayVerification, ARecordingEditedByOneInputIsRefused) {
    // The first tap after the play button moves to the other side of the screen: the game
    // that follows is another game. A tap has the short line "STEPS X Y".
    std::string edited = game->recording;
    std::size_t at = 0;
    for (int taps = 0; taps < 2;) {
        at = edited.find('\n', at + 1);
        ASSERT_NE(at, std::string::npos);
        if (std::isdigit(static_cast<unsigned char>(edited[at + 1]))) ++taps;
    }
    std::size_t end = edited.find('\n', at + 1);
    std::string line = edited.substr(at + 1, end - at - 1);
    std::string steps = line.substr(0, line.find(' '));
    edited.replace(at + 1, end - at - 1, "input " + steps + " tap 5 5");
    ASSERT_NE(edited, game->recording);

    ServiceRig rig;
    std::string token = rig.signIn(game->deviceId);
    auto queued = rig.post("/v1/statistics", statistic(std::stoll(game->clock), edited), token);
    ASSERT_EQ(queued.status, 202);
    auto verdict = rig.verdict(queued.body["submission_id"], token);
    EXPECT_EQ(verdict["status"], "rejected") << verdict.dump();
    EXPECT_EQ(rig.get(kBoard).body["total"], 0);
}

TEST_F(ReplayVerification, AnotherInstallsRecordingIsRefused) {
    ServiceRig rig;
    std::string thief = rig.signIn("0123456789abcdef0123456789abcdef");
    auto refused =
        rig.post("/v1/statistics", statistic(std::stoll(game->clock), game->recording), thief);
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(refused.body["error"], "foreign_recording");
    // The verifier holds to the same rule for a submission that reached the queue.
    const std::int64_t value = std::stoll(game->clock);
    EXPECT_TRUE(ranking::verifyRecording(game->recording, {game->deviceId, value}, {}).verified);
    ranking::Verdict v =
        ranking::verifyRecording(game->recording, {"0123456789abcdef0123456789abcdef", value}, {});
    EXPECT_FALSE(v.verified);
    EXPECT_EQ(v.reason, "the recording was made by another install");
    EXPECT_EQ(rig.get(kBoard).body["total"], 0);
}

// The verifier's score is the replayed game's typed result, and it agrees with the clock the
// recorded run wrote in its trace.
TEST_F(ReplayVerification, TheReplayedResultIsTheRecordedClock) {
    auto parsed = parseRecording(game->recording, "recording");
    ASSERT_TRUE(std::holds_alternative<Recording>(parsed));
    ranking::ReplayOutcome o = ranking::replayRecording(std::get<Recording>(parsed), {});
    ASSERT_TRUE(o.lastGame.has_value());
    EXPECT_EQ(o.lastGame->clock, game->clock);
    EXPECT_EQ(o.lastGame->seconds, std::stoll(game->clock));
    EXPECT_EQ(o.lastGame->seconds, parseScore(o.lastGame->clock));
    EXPECT_EQ(o.gamesEnded, 1);
    EXPECT_FALSE(o.pastDeadline);
}

TEST_F(ReplayVerification, RecordingsThatCannotCountAreRefusedWithTheReason) {
    const std::int64_t value = std::stoll(game->clock);
    // The header alone, 600 steps long: the game never ends.
    std::string cut =
        game->recording.substr(0, game->recording.find("\ninput ")) + "\nframes 600\n";
    std::string fast = game->recording;
    fast.replace(fast.find("fps 60"), 6, "fps 30");
    std::string garbled = "quorvane-replay 1\nseed x\n";
    struct Case {
        std::string recording;
        ranking::VerifyLimits limits;
        std::string reason;
    } cases[] = {
        {cut, {}, "no game ends in the recording"},
        {fast, {}, "the recording was not played at 60 steps a second"},
        {garbled, {}, "recording:2: bad seed"},
        // The game ends past the step budget: as if the recording stopped there.
        {game->recording, {600, std::chrono::seconds(20)}, "no game ends in the recording"},
        {game->recording,
         {ranking::kMaxReplaySteps, std::chrono::milliseconds(0)},
         "the recording took too long to play"},
    };
    for (const Case& c : cases) {
        ranking::Verdict v =
            ranking::verifyRecording(c.recording, {game->deviceId, value}, c.limits);
        EXPECT_FALSE(v.verified) << c.reason;
        EXPECT_EQ(v.reason.rfind(c.reason, 0), 0u) << v.reason;
    }
}

// What verifiers left behind when their process died: the next pool plays it again (alone),
// and one that three verifiers took without finishing is put aside, not played a fourth time.
TEST_F(ReplayVerification, SubmissionsAVerifierLeftArePlayedAgainOrPutAside) {
    TempFolder here;
    const std::int64_t value = std::stoll(game->clock);
    std::string error, player, again, aside;
    // One submission stopped three verifiers, one after the other (three runs of the process).
    for (int run = 0; run < 3; ++run) {
        auto crashed = ranking::SqliteStore::open(here / "board.db", error);
        ASSERT_TRUE(crashed) << error;
        if (run == 0) {
            player = crashed->signIn(game->deviceId).playerId;
            aside = crashed->enqueue(player, "High Score", value + 1, game->recording);
            ASSERT_TRUE(crashed->claim("dead", 1000));
        } else {
            ASSERT_TRUE(crashed->reclaim("dead"));
        }
    }
    // Another was taken once, by a verifier that died of something else.
    {
        auto crashed = ranking::SqliteStore::open(here / "board.db", error);
        again = crashed->enqueue(player, "High Score", value, game->recording);
        ASSERT_TRUE(crashed->claim("dead", 1000));
    }
    auto store = ranking::SqliteStore::open(here / "board.db", error);
    std::vector<std::string> lines;
    std::mutex linesMutex;
    {
        server::VerifierPool pool(*store, 2, {}, [&](const std::string& line) {
            std::lock_guard lock(linesMutex);
            lines.push_back(line);
        });
        for (int i = 0; i < 400 && (store->submission(again)->status == "queued" ||
                                    store->submission(aside)->status == "queued");
             ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    EXPECT_EQ(store->submission(again)->status, "accepted");
    EXPECT_EQ(store->submission(aside)->status, "rejected");
    EXPECT_EQ(store->submission(aside)->reason, ranking::kPutAsideReason);
    ASSERT_EQ(lines.size(), 1u) << "only the one played again is verified";
    EXPECT_NE(lines[0].find("value " + game->clock + " (take 2): verified"), std::string::npos)
        << lines[0];
}

}  // namespace
}  // namespace qv::test
