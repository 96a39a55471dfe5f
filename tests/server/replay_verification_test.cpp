// Scores count only after their game was played again: a real autoplay game is taken, a forged
// value, an edited recording and another install's recording are not.
#include <gtest/gtest.h>

#include <cctype>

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
    server::VerifyJob job;
    job.value = std::stoll(game->clock);
    server::ReplayReport report = server::replayInChild(QV_SERVER_BINARY, game->recording, 20000);
    ASSERT_TRUE(report.played) << report.error;
    EXPECT_EQ(report.lastClock, game->clock);
    EXPECT_TRUE(server::judge(job, game->deviceId, report).verified);
    server::Verdict v = server::judge(job, "0123456789abcdef0123456789abcdef", report);
    EXPECT_FALSE(v.verified);
    EXPECT_EQ(v.reason, "the recording was made by another install");
    EXPECT_EQ(rig.get(kBoard).body["total"], 0);
}

TEST_F(ReplayVerification, ARecordingWithoutAFinishedGameOrAtAnotherStepRateIsRefused) {
    server::VerifyJob job;
    job.value = std::stoll(game->clock);
    // The header alone, 600 steps long: the game never ends.
    std::string cut =
        game->recording.substr(0, game->recording.find("\ninput ")) + "\nframes 600\n";
    std::string fast = game->recording;
    fast.replace(fast.find("fps 60"), 6, "fps 30");
    struct Case {
        std::string recording, reason;
    } cases[] = {{cut, "no game ends in the recording"},
                 {fast, "the recording was not played at 60 steps a second"}};
    for (const Case& c : cases) {
        auto report = server::replayInChild(QV_SERVER_BINARY, c.recording, 20000);
        EXPECT_EQ(server::judge(job, game->deviceId, report).reason, c.reason);
    }
}

}  // namespace
}  // namespace qv::test
