// Scores count only after their game was played again: a real autoplay game played from its
// ticket is taken; a forged value and an edited recording are not.
#include <gtest/gtest.h>

#include <cctype>
#include <mutex>
#include <thread>

#include "gamecore/game_time.hpp"
#include "platform/backend/game_ticket.hpp"
#include "platform/headless/replay.hpp"
#include "platform/services/temp_folder.hpp"
#include "ranking/rules.hpp"
#include "ranking/sqlite_store.hpp"
#include "ranking/verify_recording.hpp"
#include "server/server_fixtures.hpp"
#include "server/service_rig.hpp"

namespace qv::test {
namespace {

using nlohmann::json;

const std::string kBoard = "/v1/leaderboard?statistic=High%20Score";

json statistic(std::int64_t value, const std::string& recording, const std::string& ticket) {
    return {{"name", "High Score"}, {"value", value}, {"recording", recording}, {"ticket", ticket}};
}

// A signed-in player of a rig of its own, with one game played from a ticket of the service.
struct PlayedGame {
    ServiceRig rig;
    std::string token = rig.signIn("install-a");
    std::string ticket = rig.ticket(token);
    RecordedGame game = recordTicketedGame(rig.folder / "install-a", ticket);
    std::int64_t value() const { return std::stoll(game.clock); }
    ServiceRig::Answer submit(std::int64_t v, const std::string& recording) {
        return rig.post("/v1/statistics", statistic(v, recording, ticket), token);
    }
};

TEST(ReplayVerification, ARealGameCountsOnceReplayed) {
    PlayedGame p;
    auto queued = p.submit(p.value(), p.game.recording);
    ASSERT_EQ(queued.status, 202) << queued.body.dump();
    EXPECT_EQ(queued.body["status"], "queued");
    auto verdict = p.rig.verdict(queued.body["submission_id"], p.token);
    EXPECT_EQ(verdict["status"], "accepted") << verdict.dump();
    auto board = p.rig.get(kBoard);
    ASSERT_EQ(board.body["entries"].size(), 1u);
    EXPECT_EQ(board.body["entries"][0]["value"], p.value());
    EXPECT_EQ(board.body["entries"][0]["position"], 0);
    EXPECT_EQ(board.body["entries"][0]["player_id"], ServiceRig::playerOf(p.token));
    // With the player's token the answer also says where the player stands.
    auto mine = p.rig.get(kBoard + "&max=1", p.token);
    EXPECT_EQ(mine.body["player"]["position"], 0);
    EXPECT_EQ(mine.body["player"]["value"], p.value());
    EXPECT_FALSE(board.body.contains("player"));
    // The next game's value is not above the best: said at once, nothing queued, and its
    // ticket is spent all the same.
    std::string next = p.rig.ticket(p.token);
    RecordedGame second = recordTicketedGame(p.rig.folder / "install-a-2", next);
    auto lower = p.rig.post("/v1/statistics", statistic(1, second.recording, next), p.token);
    EXPECT_EQ(lower.status, 200);
    EXPECT_EQ(lower.body["status"], "unchanged");
    EXPECT_EQ(lower.body["best"], p.value());
    auto spent = p.rig.post("/v1/statistics", statistic(1, second.recording, next), p.token);
    EXPECT_EQ(spent.status, 409);
    EXPECT_EQ(spent.body["error"], "ticket_used");
}

TEST(ReplayVerification, AForgedValueIsRefusedWithTheReplayedClock) {
    PlayedGame p;
    std::int64_t forged = p.value() + 1;
    auto queued = p.submit(forged, p.game.recording);
    ASSERT_EQ(queued.status, 202);
    auto verdict = p.rig.verdict(queued.body["submission_id"], p.token);
    EXPECT_EQ(verdict["status"], "rejected");
    EXPECT_EQ(verdict["reason"],
              "the replayed game ended at " + p.game.clock + ", not at " + std::to_string(forged));
    EXPECT_EQ(p.rig.get(kBoard).body["total"], 0);
}

// `recording` with its tap number `n` (counted from 1) moved to a corner of the screen, or
// empty when it has fewer taps. A tap has the short line "STEPS X Y".
std::string withTapMoved(const std::string& recording, int n) {
    std::string edited = recording;
    std::size_t at = 0;
    for (int taps = 0; taps < n;) {
        at = edited.find('\n', at + 1);
        if (at == std::string::npos || at + 1 >= edited.size()) return {};
        if (std::isdigit(static_cast<unsigned char>(edited[at + 1]))) ++taps;
    }
    std::size_t end = edited.find('\n', at + 1);
    std::string line = edited.substr(at + 1, end - at - 1);
    std::string steps = line.substr(0, line.find(' '));
    edited.replace(at + 1, end - at - 1, "input " + steps + " tap 5 5");
    return edited;
}

TEST(ReplayVerification, ARecordingEditedByOneInputIsRefused) {
    // One tap of the game after the tutorial's moves to a corner of the screen. The ticket's
    // seed is the service's choice, so in some games a moved tap changes nothing that counts:
    // the first edit whose game ends elsewhere is the one sent.
    PlayedGame p;
    ranking::Claim claim;
    claim.value = p.value();
    claim.ticketed = true;
    ranking::VerifyLimits limits;
    limits.ticketed = true;
    std::string edited;
    for (int n = 2; edited.empty(); ++n) {
        std::string candidate = withTapMoved(p.game.recording, n);
        ASSERT_FALSE(candidate.empty()) << "no tap of the game changes how it ends";
        auto parsed = parseRecording(candidate, "edited");
        ASSERT_TRUE(std::holds_alternative<Recording>(parsed));
        ranking::ReplayOutcome o = ranking::replayRecording(std::get<Recording>(parsed), limits);
        if (!ranking::judgeOutcome(o, claim).verified) edited = candidate;
    }

    auto queued = p.submit(p.value(), edited);
    ASSERT_EQ(queued.status, 202);
    auto verdict = p.rig.verdict(queued.body["submission_id"], p.token);
    EXPECT_EQ(verdict["status"], "rejected") << verdict.dump();
    EXPECT_EQ(p.rig.get(kBoard).body["total"], 0);
}

// The verifier's score is the replayed game's typed result, and it agrees with the clock the
// recorded run wrote in its trace.
TEST(ReplayVerification, TheReplayedResultIsTheRecordedClock) {
    TempFolder here;
    RecordedGame game = recordAutoplayGame(here / "install", 3);
    auto parsed = parseRecording(game.recording, "recording");
    ASSERT_TRUE(std::holds_alternative<Recording>(parsed));
    ranking::ReplayOutcome o = ranking::replayRecording(std::get<Recording>(parsed), {});
    ASSERT_TRUE(o.lastGame.has_value());
    EXPECT_EQ(o.lastGame->clock, game.clock);
    EXPECT_EQ(o.lastGame->seconds, std::stoll(game.clock));
    EXPECT_EQ(o.lastGame->seconds, parseScore(o.lastGame->clock));
    EXPECT_EQ(o.gamesEnded, 1);
    EXPECT_FALSE(o.pastDeadline);
}

// A ticket starts one game: a recording that plays on into the next game (which no ticket
// started, and which the first game's taps steer) does not count, even for the game that
// ended last. A recording of the game's own leaderboard, which has no tickets, still counts its
// last game.
TEST(ReplayVerification, AGamePlayedOnPastItsTicketsGameIsRefused) {
    TempFolder here;
    const std::filesystem::path trace = here / "trace.jsonl", file = here / "run.qvreplay";
    // Seed 3's autopilot ends its first two games well within half an hour.
    ChildProcess game({QV_GAME_BINARY, "--headless", "--autoplay", "--scene", "game", "--seed", "3",
                       "--data-dir", (here / "install").string(), "--seconds", "1800", "--trace",
                       trace.string(), "--record", file.string(), "--offline"},
                      here / "game.log");
    ASSERT_EQ(game.wait(), 0);
    const std::string lines = readFile(trace);
    const std::string over = "\"event\":\"game_over\",\"clock\":\"";
    int games = 0;
    std::string lastClock;
    for (auto at = lines.find(over); at != std::string::npos; at = lines.find(over, at + 1)) {
        ++games;
        lastClock =
            lines.substr(at + over.size(), lines.find('"', at + over.size()) - at - over.size());
    }
    ASSERT_GE(games, 2);
    // The ticket's signature was the intake's to check; the verifier holds the start to it.
    const std::string ticket =
        "0123456789ABCDEF.8F6133C606BB795B.3.1798165751." + std::string(64, '0');
    ASSERT_TRUE(readTicketFields(ticket));
    std::string recording = readFile(file);
    recording.insert(recording.find('\n', recording.find("\nfps ") + 1) + 1,
                     "ticket " + ticket + "\n");

    ranking::Verdict v = ranking::verifyRecording(recording, {"", std::stoll(lastClock), true}, {});
    EXPECT_FALSE(v.verified);
    EXPECT_EQ(v.reason,
              "the recording holds " + std::to_string(games) + " games, not the one of its ticket");
    std::string device = readFile(here / "install" / "device-id");
    device.erase(device.find_last_not_of('\n') + 1);
    EXPECT_TRUE(
        ranking::verifyRecording(recording, {device, std::stoll(lastClock), false}, {}).verified);
}

TEST(ReplayVerification, RecordingsThatCannotCountAreRefusedWithTheReason) {
    PlayedGame p;
    const RecordedGame& game = p.game;
    const std::int64_t value = p.value();
    // The header alone, 600 steps long: too short for the game's score, and the game never
    // ends in it.
    std::string cut = game.recording.substr(0, game.recording.find("\nframes ")) + "\nframes 600\n";
    std::string fast = game.recording;
    fast.replace(fast.find("fps 60"), 6, "fps 30");
    std::string garbled = "quorvane-replay 1\nseed x\n";
    std::string unticketed = game.recording;
    unticketed.erase(unticketed.find("ticket "), p.ticket.size() + 8);
    struct Case {
        std::string recording;
        ranking::VerifyLimits limits;
        std::string reason;
    } cases[] = {
        {cut, {}, "the recording is 600 steps long: no game in it lasts"},
        {fast, {}, "the recording was not played at 60 steps a second"},
        {garbled, {}, "recording:2: bad seed"},
        {unticketed, {}, "the recording names no ticket"},
        // The game ends past the step budget: as if the recording stopped there.
        {game.recording, {600, std::chrono::seconds(20)}, "no game ends in the recording"},
        {game.recording,
         {ranking::kMaxReplaySteps, std::chrono::milliseconds(0)},
         "the recording took too long to play"},
    };
    EXPECT_TRUE(ranking::verifyRecording(game.recording, {"", value, true}, {}).verified);
    EXPECT_EQ(ranking::verifyRecording(cut, {"", 5, true}, {}).reason,
              "no game ends in the recording");
    for (const Case& c : cases) {
        ranking::Verdict v = ranking::verifyRecording(c.recording, {"", value, true}, c.limits);
        EXPECT_FALSE(v.verified) << c.reason;
        EXPECT_EQ(v.reason.rfind(c.reason, 0), 0u) << v.reason;
    }
}

// What verifiers left behind when their process died: the next pool plays it again (alone),
// and one that three verifiers took without finishing is put aside, not played a fourth time.
TEST(ReplayVerification, SubmissionsAVerifierLeftArePlayedAgainOrPutAside) {
    TempFolder here;
    PlayedGame p;
    const std::int64_t value = p.value();
    std::string error, player, again, aside;
    // One submission stopped three verifiers, one after the other (three runs of the process).
    for (int run = 0; run < 3; ++run) {
        auto crashed = ranking::SqliteStore::open(here / "board.db", error);
        ASSERT_TRUE(crashed) << error;
        if (run == 0) {
            player = crashed->signIn(secretFor("install-a"), "").playerId;
            aside = crashed->enqueue(player, "High Score", value + 1, p.game.recording);
            ASSERT_TRUE(crashed->claim("dead", 1000));
        } else {
            ASSERT_TRUE(crashed->reclaim("dead"));
        }
    }
    // Another was taken once, by a verifier that died of something else.
    {
        auto crashed = ranking::SqliteStore::open(here / "board.db", error);
        again = crashed->enqueue(player, "High Score", value, p.game.recording);
        ASSERT_TRUE(crashed->claim("dead", 1000));
    }
    auto store = ranking::SqliteStore::open(here / "board.db", error);
    std::vector<std::string> lines;
    std::mutex linesMutex;
    {
        ranking::VerifyLimits limits;
        limits.ticketed = true;
        server::VerifierPool pool(*store, 2, limits, [&](const std::string& line) {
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
    EXPECT_NE(lines[0].find("value " + p.game.clock + " (take 2): verified"), std::string::npos)
        << lines[0];
}

}  // namespace
}  // namespace qv::test
