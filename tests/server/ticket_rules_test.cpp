// Scores nobody can forge: a recording counts only if it starts where the service's ticket
// says, comes once per ticket, from the player the ticket was made for, after the game had the
// time to be played; and each player keeps at most one submission waiting.
#include <gtest/gtest.h>

#include "server/server_fixtures.hpp"
#include "server/service_rig.hpp"
#include "server/ticket_signer.hpp"

namespace qv::test {
namespace {

using nlohmann::json;

const std::string kBoard = "/v1/leaderboard?statistic=High%20Score";

json statistic(std::int64_t value, const std::string& recording, const std::string& ticket) {
    return {{"name", "High Score"}, {"value", value}, {"recording", recording}, {"ticket", ticket}};
}

// The recording with `line` put into its header, after its fps line.
std::string withHeaderLine(std::string recording, const std::string& line) {
    std::size_t afterFps = recording.find('\n', recording.find("\nfps ") + 1) + 1;
    recording.insert(afterFps, line + "\n");
    return recording;
}

TEST(TicketRules, ForgedRecordingsAreRefusedAndAnHonestOneCounts) {
    ServiceRig::Options o;
    o.allowFastGames = false;
    ServiceRig rig(o);
    // Long ago enough for every game below: the real-time rule is not what refuses them.
    rig.later = -100000;
    std::string me = rig.signIn("me"), other = rig.signIn("other");
    std::string mine = rig.ticket(me), theirs = rig.ticket(other), spare = rig.ticket(me);
    rig.later = 0;
    me = rig.signIn("me");
    other = rig.signIn("other");
    RecordedGame honest = recordTicketedGame(rig.folder / "me", mine);
    const std::int64_t value = std::stoll(honest.clock);
    // Thirteen lines by hand: the tutorial from a count below 0, one tap after 21,500 s.
    const std::string byHand =
        handWrittenGame(mine, "pref int plays -1\ninput 1290000 tap 960 540\nframes 1290100");
    const std::string anotherService =
        server::TicketSigner("another service's secret of more than 32 bytes")
            .issue(ServiceRig::playerOf(me), server::systemUnixSeconds() - 100000)
            .text;
    struct Case {
        const char* what;
        std::string token;
        json body;
        int status;
        const char* code;
    } cases[] = {
        {"by hand, plays -1 and a late tap", me, statistic(21500, byHand, mine), 422,
         "bad_stored_value"},
        {"a pref line put into an honest one", me,
         statistic(value, withHeaderLine(honest.recording, "pref int plays -1"), mine), 422,
         "bad_stored_value"},
        {"an honest one under another install", other, statistic(value, honest.recording, mine),
         403, "foreign_ticket"},
        {"an honest one under another install with its own ticket", other,
         statistic(value, honest.recording, theirs), 422, "wrong_ticket"},
        {"an honest one given another ticket of the same player", me,
         statistic(value, honest.recording, spare), 422, "wrong_ticket"},
        {"a ticket of another service", me, statistic(value, honest.recording, anotherService), 403,
         "bad_ticket"},
    };
    for (const Case& c : cases) {
        auto a = rig.post("/v1/statistics", c.body, c.token);
        EXPECT_EQ(a.status, c.status) << c.what << ": " << a.body.dump();
        EXPECT_EQ(a.body.value("error", ""), c.code) << c.what;
    }
    EXPECT_EQ(rig.get(kBoard).body["total"], 0);

    // The honest game itself counts, once: its ticket goes with one submission.
    auto queued = rig.post("/v1/statistics", statistic(value, honest.recording, mine), me);
    ASSERT_EQ(queued.status, 202) << queued.body.dump();
    auto reused = rig.post("/v1/statistics", statistic(value, honest.recording, mine), me);
    EXPECT_EQ(reused.status, 409);
    EXPECT_EQ(reused.body["error"], "ticket_used");
    EXPECT_EQ(rig.verdict(queued.body["submission_id"], me)["status"], "accepted");
    auto board = rig.get(kBoard);
    ASSERT_EQ(board.body["total"], 1);
    EXPECT_EQ(board.body["entries"][0]["value"], value);
}

// A game of N seconds needs N seconds (less 5 s and 2 %) between its ticket and its score.
TEST(TicketRules, AGameCountsOnlyOnceItCouldHaveBeenPlayed) {
    ServiceRig::Options o;
    o.allowFastGames = false;
    ServiceRig rig(o);
    std::string token = rig.signIn("me");
    std::string ticket = rig.ticket(token);
    RecordedGame game = recordTicketedGame(rig.folder / "me", ticket);
    const std::int64_t value = std::stoll(game.clock);
    ASSERT_GT(value, 20) << "a game long enough to tell";
    const auto body = statistic(value, game.recording, ticket);

    auto atOnce = rig.post("/v1/statistics", body, token);
    EXPECT_EQ(atOnce.status, 422);
    EXPECT_EQ(atOnce.body["error"], "played_too_fast");
    // Just short of the slack (clocks may tick a second on between two requests).
    rig.later = std::int64_t(double(value) * 0.98) - 5 - 2;
    EXPECT_EQ(rig.post("/v1/statistics", body, token).body["error"], "played_too_fast");
    rig.later = value;
    auto inTime = rig.post("/v1/statistics", body, token);
    ASSERT_EQ(inTime.status, 202) << inTime.body.dump();
    EXPECT_EQ(rig.verdict(inTime.body["submission_id"], token)["status"], "accepted");

    // A service for tests and simulations takes it at once.
    ServiceRig fast;
    std::string t = fast.signIn("me");
    std::string quick = fast.ticket(t);
    RecordedGame again = recordTicketedGame(fast.folder / "me", quick);
    EXPECT_EQ(
        fast.post("/v1/statistics", statistic(std::stoll(again.clock), again.recording, quick), t)
            .status,
        202);
}

// One waiting submission per player, the newer in place of the older; a full queue says when
// to come back, and leaves the ticket unused.
TEST(TicketRules, EachPlayerHasOneSubmissionWaitingAndAFullQueueSaysToComeBack) {
    ServiceRig::Options o;
    o.verifiers = 0;  // nothing leaves the queue
    o.maxQueued = 1;
    ServiceRig rig(o);
    std::string me = rig.signIn("me"), other = rig.signIn("other");
    std::string first = rig.ticket(me), second = rig.ticket(me), theirs = rig.ticket(other);
    auto a = rig.post("/v1/statistics", statistic(5, handWrittenGame(first), first), me);
    ASSERT_EQ(a.status, 202) << a.body.dump();
    auto b = rig.post("/v1/statistics", statistic(6, handWrittenGame(second), second), me);
    ASSERT_EQ(b.status, 202) << b.body.dump();
    EXPECT_EQ(b.body["replaced"], a.body["submission_id"]);
    auto replaced = rig.get("/v1/submissions/" + a.body["submission_id"].get<std::string>(), me);
    EXPECT_EQ(replaced.body["status"], "replaced");
    EXPECT_EQ(replaced.body["reason"], ranking::kReplacedReason);

    json full = statistic(5, handWrittenGame(theirs), theirs);
    auto refused =
        rig.client->Post("/v1/statistics", rig.auth(other), full.dump(), "application/json");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 503);
    EXPECT_EQ(json::parse(refused->body)["error"], "queue_full");
    EXPECT_EQ(refused->get_header_value("Retry-After"), "1");
    // Once the queue has room, the same ticket goes through.
    auto job = rig.store->claim("test", 1000);
    ASSERT_TRUE(job);
    rig.store->finish(*job, false, "no game ends in the recording");
    EXPECT_EQ(rig.post("/v1/statistics", full, other).status, 202);
}

}  // namespace
}  // namespace qv::test
