// The HTTP surface on a real server on a loopback port: every answer and every error.
#include <gtest/gtest.h>

#include <map>

#include "platform/backend/game_ticket.hpp"
#include "server/server_fixtures.hpp"
#include "server/service_rig.hpp"
#include "server/session_token.hpp"
#include "server/ticket_signer.hpp"

namespace qv::test {
namespace {

using nlohmann::json;

// It already has its `?`, so the cases below add more parameters with `&`.
const std::string kBoard = "/v1/leaderboard?statistic=High%20Score";

// `value` is any JSON, so that a case can send text or a negative number. An empty `ticket` leaves
// the field out altogether, which is how the `missing_ticket` case is made.
json statistic(json value, const std::string& recording, const std::string& ticket = "") {
    json body{{"name", "High Score"}, {"value", value}, {"recording", recording}};
    if (!ticket.empty()) body["ticket"] = ticket;
    return body;
}

TEST(HttpApi, SignInGivesOnePlayerPerInstallSecretAndASignedToken) {
    ServiceRig rig;
    auto a = rig.post("/v1/sign-in", {{"install_secret", secretFor("dev-1")}});
    // The same secret a second time has to find the player made by the first sign-in, not make
    // another.
    auto again = rig.post("/v1/sign-in", {{"install_secret", secretFor("dev-1")}});
    auto b = rig.post("/v1/sign-in", {{"install_secret", secretFor("dev-2")}});
    ASSERT_EQ(a.status, 200);
    EXPECT_EQ(a.body["player_id"], again.body["player_id"]);
    EXPECT_NE(a.body["player_id"], b.body["player_id"]);
    std::string token = a.body["token"];
    // The token begins with the player id and a dot, which the helpers that cut the id out of a
    // token rely on.
    EXPECT_EQ(token.rfind(a.body["player_id"].get<std::string>() + ".", 0), 0u);
    EXPECT_EQ(rig.get("/health").status, 200);
}

// An install from before secrets proves its old custom id once and keeps its player; from then
// on the old id signs nobody in, not even with another secret.
TEST(HttpApi, AnInstallFromBeforeSecretsKeepsItsPlayerAndItsOldIdStopsWorking) {
    ServiceRig rig;
    const std::string oldId = "0123456789abcdef0123456789abcdef";
    // Made directly in the store, because signing in over HTTP by custom id is refused, as the end
    // of this test shows.
    std::string before = rig.store->localPlayer(oldId).playerId;  // its player, made by its id
    auto first =
        rig.post("/v1/sign-in", {{"install_secret", secretFor("owner")}, {"previous_id", oldId}});
    ASSERT_EQ(first.status, 200);
    EXPECT_EQ(first.body["player_id"], before);
    // No `previous_id` this time: the first sign-in tied the player to the secret, so the secret
    // alone is enough.
    auto again = rig.post("/v1/sign-in", {{"install_secret", secretFor("owner")}});
    EXPECT_EQ(again.body["player_id"], before);
    auto thief =
        rig.post("/v1/sign-in", {{"install_secret", secretFor("thief")}, {"previous_id", oldId}});
    // A spent old id doesn't make the sign-in fail. The secret is new, so it gets a player of its
    // own, and the old one stays with its owner.
    ASSERT_EQ(thief.status, 200);
    EXPECT_NE(thief.body["player_id"], before);
    auto old = rig.post("/v1/sign-in", {{"custom_id", oldId}});
    EXPECT_EQ(old.status, 400);
    EXPECT_EQ(old.body["error"], "old_sign_in");
}

TEST(HttpApi, ATicketNamesThePlayerASeedAndWhenItWasIssued) {
    ServiceRig rig;
    // Moves the service's clock 1000 s ahead, so the check on `issuedAt` shows that the ticket is
    // stamped by that clock and not by the system's.
    rig.later = 1000;
    std::string token = rig.signIn("dev-1");
    auto a = rig.post("/v1/games", json::object(), token);
    // An empty body is accepted just like an empty object.
    auto b = rig.postRaw("/v1/games", "", token);
    ASSERT_EQ(a.status, 200) << a.body.dump();
    ASSERT_EQ(b.status, 200);
    auto t = readTicketFields(a.body["ticket"].get<std::string>());
    ASSERT_TRUE(t);
    EXPECT_EQ(t->playerId, ServiceRig::playerOf(token));
    EXPECT_EQ(a.body["ticket_id"], t->id);
    // The seed is sent as text, while the times are numbers. Many JSON readers hold numbers as
    // doubles, which are exact only up to 2^53.
    EXPECT_EQ(a.body["seed"], std::to_string(t->seed));
    // The 5 s leave room for the time that passes between issuing the ticket and reading the clock
    // here.
    EXPECT_NEAR(double(t->issuedAt), double(server::systemUnixSeconds() + 1000), 5);
    EXPECT_EQ(a.body["issued"], t->issuedAt);
    // A ticket lasts 30 days, which is 30 * 86400 = 2592000 s.
    EXPECT_EQ(a.body["expires"], t->issuedAt + 30 * 86400);
    // Each ticket is its own: another id and another seed.
    EXPECT_NE(a.body["ticket_id"], b.body["ticket_id"]);
    EXPECT_NE(a.body["seed"], b.body["seed"]);
}

// One refused request: `send` makes it with the first player's token, which a case may ignore, and
// `status` and `code` are what must come back. `what` names the case when it fails.
struct ErrorCase {
    const char* what;
    std::function<ServiceRig::Answer(ServiceRig&, const std::string& token)> send;
    int status;
    const char* code;
};

// All cases run in order against one rig, so a refusal that left something behind would show in
// the checks after the loop. To keep a case meaningful, let it break one rule and satisfy those
// judged before it, or another code will answer first.
TEST(HttpApi, EachRefusedRequestHasItsOwnCodeAndChangesNothing) {
    ServiceRig rig;
    std::string token = rig.signIn("dev-1");
    std::string other = rig.signIn("dev-2");
    // Set before the cases, so that the end of the test can tell whether a refused rename got
    // through.
    rig.put("/v1/display-name", {{"display_name", "Ann"}}, token);
    std::string forgedToken = token;
    // Replaces the last character by one that is sure to differ: a final '0' becomes '1', and
    // anything else becomes '0'. The player id in front stays intact, so only the signature can
    // give the token away.
    forgedToken.back() = forgedToken.back() == '0' ? '1' : '0';
    // Uses the service's own secret, so the expired token is genuinely signed and is refused for
    // its age alone. It was issued 7200 s ago with a life of 3600 s, so it ran out an hour ago.
    auto signer = std::get<server::TokenSigner>(server::TokenSigner::make(kSecret, 3600));
    std::string playerId = ServiceRig::playerOf(token);
    std::string expiredToken = signer.issue(playerId, std::time(nullptr) - 7200);
    // Two valid tickets of the same player. `second` serves the case in which a recording names a
    // ticket other than the one sent with it.
    const std::string ticket = rig.ticket(token), second = rig.ticket(token);
    const std::string othersTicket = rig.ticket(other);
    std::string forgedTicket = ticket;
    forgedTicket.back() = forgedTicket.back() == '0' ? '1' : '0';
    // Properly signed but 31 days old, one day past the 30 that a ticket lasts.
    const std::string oldTicket =
        server::TicketSigner(kSecret).issue(playerId, std::time(nullptr) - 31 * 86400).text;
    // Names the right player and the present time, so the secret it was signed with is the only
    // thing wrong.
    const std::string foreignServers =
        server::TicketSigner("another service's secret of more than 32 bytes")
            .issue(playerId, std::time(nullptr))
            .text;
    // A recording fit for `ticket`, but for one line.
    auto with = [&](const std::string& lines) { return handWrittenGame(ticket, lines); };
    // Builds a case that submits `recording` with the good `ticket`, so that the recording or the
    // value must be what is refused. The default of 5 fits in the recording's 10 s, and the case
    // with 12 goes past it. `ticket` is held by reference and has to outlive the cases. The
    // oversized recording has 600 * 1024 = 614400 bytes of filler: over the 512 KiB for a game
    // (524288), yet under the 1 MiB for a body, so it meets the recording's limit and not the
    // body's.
    auto game = [&](const std::string& recording, json value = 5) {
        return [recording, value, &ticket](ServiceRig& r, const std::string& t) {
            return r.post("/v1/statistics", statistic(value, recording, ticket), t);
        };
    };
    // A recording with no ticket line, for the cases that are refused over something outside the
    // recording.
    const std::string legacy =
        "quorvane-replay 1\nseed 1\nscreen 1920 1080\nfps 60\ndevice dev-1\nframes 10\n";
    // Where a code could have several causes, there is a row for each cause. Malformed requests
    // give 400, an identity that isn't accepted 401, a ticket that isn't accepted 403, and
    // well-formed content that breaks a rule 422.
    ErrorCase cases[] = {
        {"bad JSON",
         [](auto& r, auto&) { return r.postRaw("/v1/sign-in", "{\"install_secret\":"); }, 400,
         "bad_json"},
        {"not an object", [](auto& r, auto&) { return r.postRaw("/v1/sign-in", "[1]"); }, 400,
         "bad_json"},
        {"unknown field",
         [](auto& r, auto&) {
             // The secret is good, so the extra field alone is the reason. Unknown fields are
             // refused, not skipped.
             return r.post("/v1/sign-in", {{"install_secret", secretFor("x")}, {"admin", true}});
         },
         400, "unknown_field"},
        {"missing field", [](auto& r, auto&) { return r.post("/v1/sign-in", json::object()); }, 400,
         "missing_field"},
        {"an older game's sign-in by custom id",
         [](auto& r, auto&) {
             return r.post("/v1/sign-in", {{"custom_id", "dev-1"}});
         },
         400, "old_sign_in"},
        {"secret too short",
         [](auto& r, auto&) {
             return r.post("/v1/sign-in", {{"install_secret", "abc123"}});
         },
         400, "bad_install_secret"},
        {"secret in capitals",
         [](auto& r, auto&) {
             return r.post("/v1/sign-in", {{"install_secret", std::string(64, 'A')}});
         },
         400, "bad_install_secret"},
        {"previous id with a space",
         [](auto& r, auto&) {
             // Again the secret is good, which leaves the space in the old id as the fault.
             return r.post("/v1/sign-in",
                           {{"install_secret", secretFor("y")}, {"previous_id", "a b"}});
         },
         400, "bad_previous_id"},
        {"body over 1 MiB",
         [](auto& r, auto&) {
             // The letters alone make exactly 1 MiB (1048576 bytes), and the 21 bytes of JSON
             // around them take the body over the limit.
             return r.postRaw("/v1/sign-in",
                              "{\"install_secret\":\"" + std::string(1 << 20, 'a') + "\"}");
         },
         413, "body_too_large"},
        {"no token", [&](auto& r, auto&) { return r.post("/v1/statistics", statistic(5, legacy)); },
         401, "missing_token"},
        {"forged token",
         [&](auto& r, auto&) {
             return r.post("/v1/statistics", statistic(5, legacy), forgedToken);
         },
         401, "bad_token"},
        {"expired token",
         [&](auto& r, auto&) {
             return r.put("/v1/display-name", {{"display_name", "Bo"}}, expiredToken);
         },
         401, "expired_token"},
        {"ticket without a token",
         [](auto& r, auto&) { return r.post("/v1/games", json::object()); }, 401, "missing_token"},
        {"ticket asked with a seed",
         [](auto& r, auto& t) {
             // The service picks the seed. A player who sends one is refused, so nobody can
             // believe that the choice was taken up.
             return r.post("/v1/games", {{"seed", 2}}, t);
         },
         400, "unknown_field"},
        {"ticket asked with a list",
         [](auto& r, auto& t) { return r.postRaw("/v1/games", "[]", t); }, 400, "bad_json"},
        {"value as text",
         [&](auto& r, auto& t) {
             return r.post("/v1/statistics", statistic("5", legacy, ticket), t);
         },
         400, "bad_field"},
        {"negative value",
         [&](auto& r, auto& t) {
             // A number below 0 has the right type but not the right range, so its code is
             // `bad_value`, while text in the same field gives `bad_field`.
             return r.post("/v1/statistics", statistic(-1, legacy, ticket), t);
         },
         400, "bad_value"},
        {"no recording",
         [&](auto& r, auto& t) {
             return r.post("/v1/statistics", {{"name", "High Score"}, {"value", 5}}, t);
         },
         400, "missing_field"},
        {"ticket that is a number",
         [&](auto& r, auto& t) {
             // The ticket is put in by hand, because `statistic` takes it only as text.
             json body = statistic(5, with(""));
             body["ticket"] = 7;
             return r.post("/v1/statistics", body, t);
         },
         400, "bad_field"},
        {"unknown statistic",
         [&](auto& r, auto& t) {
             // Written out in full, since `statistic` always names "High Score".
             return r.post(
                 "/v1/statistics",
                 {{"name", "Low Score"}, {"value", 5}, {"recording", legacy}, {"ticket", ticket}},
                 t);
         },
         404, "unknown_statistic"},
        {"recording that is not one",
         [&](auto& r, auto& t) {
             // The ticket is valid, so the answer is about the recording.
             return r.post("/v1/statistics", statistic(5, "hello", ticket), t);
         },
         422, "bad_recording"},
        {"a game without a ticket",
         [&](auto& r, auto& t) { return r.post("/v1/statistics", statistic(5, legacy), t); }, 400,
         "missing_ticket"},
        {"ticket that is not one",
         [&](auto& r, auto& t) {
             return r.post("/v1/statistics", statistic(5, with(""), "A.B.1.2.c"), t);
         },
         403, "bad_ticket"},
        {"ticket with a changed signature",
         [&](auto& r, auto& t) {
             // The recording names the genuine ticket, so it doesn't match the forged one sent
             // with it either. The code is still `bad_ticket`, not `wrong_ticket`: the signature
             // is judged before the recording is compared with the ticket.
             return r.post("/v1/statistics", statistic(5, with(""), forgedTicket), t);
         },
         403, "bad_ticket"},
        {"ticket of another service",
         [&](auto& r, auto& t) {
             return r.post("/v1/statistics", statistic(5, with(""), foreignServers), t);
         },
         403, "bad_ticket"},
        {"another player's ticket",
         [&](auto& r, auto& t) {
             // The ticket is genuine and the recording names it, so the only thing wrong is that
             // another player asked for it.
             return r.post("/v1/statistics",
                           statistic(5, handWrittenGame(othersTicket), othersTicket), t);
         },
         403, "foreign_ticket"},
        {"ticket of 31 days ago",
         [&](auto& r, auto& t) {
             // Here too the recording names the very ticket that is sent, which leaves its age as
             // the reason.
             return r.post("/v1/statistics", statistic(5, handWrittenGame(oldTicket), oldTicket),
                           t);
         },
         403, "expired_ticket"},
        {"recording of one game over 512 KiB", game(with(std::string(600 * 1024, '#') + "\n")), 413,
         "recording_too_large"},
        {"recording that names another ticket", game(with("ticket " + second)), 422,
         "wrong_ticket"},
        {"recording that names no ticket", game(with("ticket ")), 422, "wrong_ticket"},
        {"recording from the boot scene", game(with("scene boot")), 422, "not_a_game_start"},
        {"recording from another seed", game(with("seed 2")), 422, "wrong_seed"},
        {"one game of a run from another generator state",
         game(with("start 100\nrandom 00000001 00000002 00000003 00000004\nframes 700")), 422,
         "wrong_seed"},
        {"a first game after its tutorial tap", game(with("value tapped 1")), 422,
         "bad_game_value"},
        {"a first game whose tap is long past",
         game(with("value timeUntilHowToPlayClicked -21500")), 422, "bad_game_value"},
        {"a game value the game has not", game(with("pref int plays 3\nvalue lives 3")), 422,
         "bad_game_value"},
        {"recording at 30 steps a second", game(with("fps 30")), 422, "wrong_step_rate"},
        {"screen 200 pixels wide", game(with("screen 200 1080")), 422, "bad_screen"},
        {"resized to 9000 pixels", game(with("input 5 resize 9000 1080")), 422, "bad_screen"},
        {"plays below 0", game(with("pref int plays -1")), 422, "bad_stored_value"},
        {"plays as text", game(with("pref text plays 3")), 422, "bad_stored_value"},
        {"best time not a number", game(with("pref text bestTime 1e9")), 422, "bad_stored_value"},
        {"flag of 2", game(with("pref int earnedGold 2")), 422, "bad_stored_value"},
        {"song 4", game(with("pref int song 4")), 422, "bad_stored_value"},
        {"a key the game has not", game(with("pref int lives 99")), 422, "bad_stored_value"},
        {"a key stored twice", game(with("pref int plays 1\npref int plays 2")), 422,
         "bad_stored_value"},
        {"value past the recording's 10 s", game(with(""), 12), 422, "value_past_recording"},
        {"name of 26 characters",
         [&](auto& r, auto& t) {
             return r.put("/v1/display-name", {{"display_name", std::string(26, 'x')}}, t);
         },
         422, "bad_display_name"},
        {"name with a line break",
         [&](auto& r, auto& t) {
             // The line break is escaped in the JSON and is a real one again once the service has
             // parsed it.
             return r.put("/v1/display-name", {{"display_name", "A\nB"}}, t);
         },
         422, "bad_display_name"},
        {"name that is a number",
         [&](auto& r, auto& t) {
             // A wrong type is a malformed request and gives 400, whereas text that breaks the
             // rules for names gives 422.
             return r.put("/v1/display-name", {{"display_name", 7}}, t);
         },
         400, "bad_field"},
        {"page without a statistic", [](auto& r, auto&) { return r.get("/v1/leaderboard"); }, 400,
         "missing_parameter"},
        {"page of 101", [](auto& r, auto&) { return r.get(kBoard + "&max=101"); }, 400,
         "bad_parameter"},
        {"page of 0", [](auto& r, auto&) { return r.get(kBoard + "&max=0"); }, 400,
         "bad_parameter"},
        {"negative start", [](auto& r, auto&) { return r.get(kBoard + "&start=-1"); }, 400,
         "bad_parameter"},
        {"start as text", [](auto& r, auto&) { return r.get(kBoard + "&start=two"); }, 400,
         "bad_parameter"},
        {"unknown parameter", [](auto& r, auto&) { return r.get(kBoard + "&sort=asc"); }, 400,
         "unknown_parameter"},
        {"board of an unknown statistic",
         [](auto& r, auto&) { return r.get("/v1/leaderboard?statistic=Kills"); }, 404,
         "unknown_statistic"},
        {"someone else's submission",
         [&](auto& r, auto&) { return r.get("/v1/submissions/1", other); }, 404,
         "unknown_submission"},
        {"no such path", [](auto& r, auto&) { return r.get("/v1/nothing"); }, 404, "not_found"},
    };
    for (const ErrorCase& c : cases) {
        // Each case gets the good token of the first player; those that need another one, or none,
        // pass their own.
        auto a = c.send(rig, token);
        EXPECT_EQ(a.status, c.status) << c.what << ": " << a.body.dump();
        // `value` gives an empty text when the field is missing, so a body without a code fails
        // the comparison and the loop goes on to the next case.
        EXPECT_EQ(a.body.value("error", ""), c.code) << c.what;
        EXPECT_FALSE(a.body.value("message", "").empty()) << c.what;
    }
    // Nothing changed: no score, no queued submission, the name as it was, and the ticket
    // that every refused game came with is still good.
    auto board = rig.get(kBoard);
    EXPECT_EQ(board.body["total"], 0);
    EXPECT_FALSE(rig.store->submission("1").has_value());
    EXPECT_EQ(rig.store->player(playerId)->displayName, "Ann");
    // Has to come last, since it really queues a submission. It proves two things: no refused
    // request used up the ticket, and the hand-written game is acceptable as it stands, so the
    // lines changed in the cases above are what got them refused.
    EXPECT_EQ(rig.post("/v1/statistics", statistic(5, with(""), ticket), token).status, 202);
}

TEST(HttpApi, TooManyRequestsFromOnePlayerOrAddressAreRefused) {
    // Sets a limit low enough for 12 quick requests to pass it. Only that some are refused is
    // checked, not how many.
    ServiceRig rig(5);
    int refused = 0;
    for (int i = 0; i < 12; ++i) {
        auto a = rig.get(kBoard);
        if (a.status == 429) {
            EXPECT_EQ(a.body["error"], "rate_limited");
            ++refused;
        }
    }
    EXPECT_GT(refused, 0);
    // One player from many addresses is held to the same limit.
    std::string token =
        rig.service->signIn(json{{"install_secret", secretFor("dev-1")}}.dump(), "10.0.0.1")
            .body["token"];
    // From here the service is called directly, because requests over the loopback client could
    // not come from chosen addresses. The sign-in uses an address the loop above hasn't worn out.
    int refusedPlayer = 0;
    for (int i = 0; i < 12; ++i) {
        auto a = rig.service->setDisplayName("Bearer " + token, json{{"display_name", "A"}}.dump(),
                                             "10.0.1." + std::to_string(i));
        if (a.status == 429) ++refusedPlayer;
    }
    EXPECT_GT(refusedPlayer, 0);
}

TEST(HttpApi, DisplayNamesAreSetAndAnEmptyOneRemovesIt) {
    ServiceRig rig;
    std::string token = rig.signIn("dev-1");
    auto set = rig.put("/v1/display-name", {{"display_name", "Zoë"}}, token);
    EXPECT_EQ(set.status, 200);
    EXPECT_EQ(set.body["display_name"], "Zoë");
    std::string id = token.substr(0, token.find('.'));
    EXPECT_EQ(rig.store->player(id)->displayName, "Zoë");
    auto removed = rig.put("/v1/display-name", {{"display_name", ""}}, token);
    EXPECT_EQ(removed.status, 200);
    // Removing a name leaves no name at all: null in the answer and an empty optional in the
    // store, not an empty text.
    EXPECT_TRUE(removed.body["display_name"].is_null());
    EXPECT_FALSE(rig.store->player(id)->displayName.has_value());
}

TEST(HttpApi, NamesAreKeptNormalizedAndNoneMayPassForAnotherPlayer) {
    ServiceRig::Options options;
    // Without verifiers nothing else takes jobs from the queue, so each `claim` below gets the job
    // queued just before it.
    options.verifiers = 0;  // the board is filled by hand below
    ServiceRig rig(options);
    std::string token = rig.signIn("dev-1"), other = rig.signIn("dev-2");
    std::string id = token.substr(0, token.find('.')), otherId = other.substr(0, other.find('.'));
    // Spaces around it go, and "e" with a combining accent is kept as the one letter é.
    auto set = rig.put("/v1/display-name", {{"display_name", " Zoe\xcc\x81 "}}, token);
    EXPECT_EQ(set.status, 200);
    // The three bytes of "e" and U+0301 have become the two bytes of U+00E9, in the answer and in
    // the store alike.
    EXPECT_EQ(set.body["display_name"], "Zo\xc3\xa9");
    EXPECT_EQ(rig.store->player(id)->displayName, "Zo\xc3\xa9");
    // A player's id as a display name would look like that player, so it is refused even though
    // its characters are harmless.
    auto posing = rig.put("/v1/display-name", {{"display_name", otherId}}, token);
    EXPECT_EQ(posing.status, 422);
    EXPECT_EQ(posing.body["error"], "bad_display_name");

    // A name stored before these rules stays in the store, and shows without what they refuse.
    rig.store->setDisplayName(otherId,
                              "\xe2\x80\xae"
                              "Ann ");
    // Both players need a row, or the page would not show their names. Each job is queued, claimed
    // and finished before the next one.
    for (const std::string& player : {id, otherId}) {
        // The recording is never played: `finish` is simply told that the submission passed, so
        // any text will do.
        rig.store->enqueue(player, "High Score", 10, "a recording");
        auto job = rig.store->claim("test", 100);
        ASSERT_TRUE(job);
        rig.store->finish(*job, true, "");
    }
    auto page = rig.get("/v1/leaderboard?statistic=High%20Score");
    ASSERT_EQ(page.status, 200);
    std::map<std::string, std::string> shown;
    for (const auto& e : page.body["entries"]) shown[e["player_id"]] = e.value("display_name", "");
    // The page drops U+202E, which turns the direction of text, along with the space at the end.
    EXPECT_EQ(shown[otherId], "Ann");
    EXPECT_EQ(shown[id], "Zo\xc3\xa9");
    // Cleaning happens when a name is shown, so the stored bytes stay unchanged. The literal is in
    // two parts because the "A" of "Ann" is a hex digit and would otherwise be read as part of
    // `\xae`.
    EXPECT_EQ(rig.store->player(otherId)->displayName,
              "\xe2\x80\xae"
              "Ann ");
}

}  // namespace
}  // namespace qv::test
