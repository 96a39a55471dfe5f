// The HTTP surface on a real server on a loopback port: every answer and every error.
#include <gtest/gtest.h>

#include "server/server_fixtures.hpp"
#include "server/service_rig.hpp"
#include "server/session_token.hpp"

namespace qv::test {
namespace {

using nlohmann::json;

// The space in the name is sent as %20. The path already has a query, so cases add further
// parameters with "&".
const std::string kBoard = "/v1/leaderboard?statistic=High%20Score";
// A recording's header with no input lines. Its device is dev-1, so it belongs to the player who
// signed in under that custom id and is foreign to another.
const std::string kRecording =
    "quorvane-replay 1\nseed 1\nscreen 1920 1080\nfps 60\ndevice dev-1\nframes 10\n";

TEST(HttpApi, SignInGivesOnePlayerPerDeviceAndASignedToken) {
    ServiceRig rig;
    auto a = rig.post("/v1/sign-in", {{"custom_id", "dev-1"}});
    auto again = rig.post("/v1/sign-in", {{"custom_id", "dev-1"}});
    auto b = rig.post("/v1/sign-in", {{"custom_id", "dev-2"}});
    ASSERT_EQ(a.status, 200);
    // The same device signing in twice must find its player again, not make a second one.
    EXPECT_EQ(a.body["player_id"], again.body["player_id"]);
    EXPECT_NE(a.body["player_id"], b.body["player_id"]);
    std::string token = a.body["token"];
    // The token opens with the player id and a dot, which other tests rely on when they cut the id
    // out of it.
    EXPECT_EQ(token.rfind(a.body["player_id"].get<std::string>() + ".", 0), 0u);
    EXPECT_EQ(rig.get("/health").status, 200);
}

// send gets the first player's token; cases that need another one, or none, capture it or leave it
// out.
struct ErrorCase {
    const char* what;
    std::function<ServiceRig::Answer(ServiceRig&, const std::string& token)> send;
    int status;
    const char* code;
};

TEST(HttpApi, EachRefusedRequestHasItsOwnCodeAndChangesNothing) {
    ServiceRig rig;
    std::string token = rig.signIn("dev-1");
    std::string other = rig.signIn("dev-2");
    // Sets a name before the refusals, so that the end of the test can tell whether a refused
    // rename got through.
    rig.put("/v1/display-name", {{"display_name", "Ann"}}, token);
    std::string forgedToken = token;
    // The last character becomes '0', or '1' if it was '0' already, so the token always differs
    // from the real one.
    forgedToken.back() = forgedToken.back() == '0' ? '1' : '0';
    auto signer = std::get<server::TokenSigner>(server::TokenSigner::make(kSecret, 3600));
    std::string playerId = token.substr(0, token.find('.'));
    // Signed with the same secret, so only its age is wrong. With a lifetime of 3600 s and an
    // issue time 7200 s ago, it ran out an hour ago, and the answer must be expired_token, not
    // bad_token.
    std::string expiredToken = signer.issue(playerId, std::time(nullptr) - 7200);
    // The value is taken as JSON so that a case can pass text or a negative number. The other
    // fields keep valid defaults, which leaves one fault per request and makes the expected code
    // unambiguous.
    auto stat = [](json value, std::string recording = kRecording) {
        return json{{"name", "High Score"}, {"value", value}, {"recording", recording}};
    };
    ErrorCase cases[] = {
        {"bad JSON", [](auto& r, auto&) { return r.postRaw("/v1/sign-in", "{\"custom_id\":"); },
         400, "bad_json"},
        {"not an object", [](auto& r, auto&) { return r.postRaw("/v1/sign-in", "[1]"); }, 400,
         "bad_json"},
        {"unknown field",
         [](auto& r, auto&) {
             return r.post("/v1/sign-in", {{"custom_id", "x"}, {"admin", true}});
         },
         400, "unknown_field"},
        {"missing field", [](auto& r, auto&) { return r.post("/v1/sign-in", json::object()); }, 400,
         "missing_field"},
        {"custom id with a space",
         [](auto& r, auto&) {
             return r.post("/v1/sign-in", {{"custom_id", "a b"}});
         },
         400, "bad_custom_id"},
        {"body over 1 MiB",
         [](auto& r, auto&) {
             // 1 << 20 is 1,048,576 letters, and the JSON around them adds 16 bytes, so the body
             // is just over 1 MiB. The size must be judged before the custom id, or another code
             // would come back.
             return r.postRaw("/v1/sign-in",
                              "{\"custom_id\":\"" + std::string(1 << 20, 'a') + "\"}");
         },
         413, "body_too_large"},
        {"no token", [&](auto& r, auto&) { return r.post("/v1/statistics", stat(5)); }, 401,
         "missing_token"},
        {"forged token",
         [&](auto& r, auto&) { return r.post("/v1/statistics", stat(5), forgedToken); }, 401,
         "bad_token"},
        {"expired token",
         [&](auto& r, auto&) {
             return r.put("/v1/display-name", {{"display_name", "Bo"}}, expiredToken);
         },
         401, "expired_token"},
        {"value as text", [&](auto& r, auto& t) { return r.post("/v1/statistics", stat("5"), t); },
         400, "bad_field"},
        {"negative value", [&](auto& r, auto& t) { return r.post("/v1/statistics", stat(-1), t); },
         400, "bad_value"},
        {"no recording",
         [&](auto& r, auto& t) {
             return r.post("/v1/statistics", {{"name", "High Score"}, {"value", 5}}, t);
         },
         400, "missing_field"},
        {"unknown statistic",
         [&](auto& r, auto& t) {
             // The recording is valid here, so the 404 can come only from the name of the
             // statistic.
             return r.post("/v1/statistics",
                           {{"name", "Low Score"}, {"value", 5}, {"recording", kRecording}}, t);
         },
         404, "unknown_statistic"},
        {"recording that is not one",
         [&](auto& r, auto& t) { return r.post("/v1/statistics", stat(5, "hello"), t); }, 422,
         "bad_recording"},
        {"recording of another install",
         [&](auto& r, auto&) { return r.post("/v1/statistics", stat(5), other); }, 403,
         "foreign_recording"},
        {"name of 26 characters",
         [&](auto& r, auto& t) {
             // One character over the limit: 25 are accepted.
             return r.put("/v1/display-name", {{"display_name", std::string(26, 'x')}}, t);
         },
         422, "bad_display_name"},
        {"name with a line break",
         [&](auto& r, auto& t) {
             return r.put("/v1/display-name", {{"display_name", "A\nB"}}, t);
         },
         422, "bad_display_name"},
        {"name that is a number",
         [&](auto& r, auto& t) {
             // A number has the wrong type and gets 400, while text that breaks the naming rules
             // gets 422.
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
    // All cases share one rig and run in order, so a request that did change something could show
    // in a later case or in the checks after the loop.
    for (const ErrorCase& c : cases) {
        auto a = c.send(rig, token);
        EXPECT_EQ(a.status, c.status) << c.what;
        // value gives an empty string when the key is missing, so an answer without a code fails
        // the comparison instead of throwing.
        EXPECT_EQ(a.body.value("error", ""), c.code) << c.what;
        EXPECT_FALSE(a.body.value("message", "").empty()) << c.what;
    }
    // Nothing changed: no score, no queued submission, the name as it was.
    auto board = rig.get(kBoard);
    EXPECT_EQ(board.body["total"], 0);
    EXPECT_FALSE(rig.store->submission("1").has_value());
    // Several cases tried to rename this player, one of them to "Bo" with the expired token.
    EXPECT_EQ(rig.store->player(playerId)->displayName, "Ann");
}

TEST(HttpApi, TooManyRequestsFromOnePlayerOrAddressAreRefused) {
    // A limit of 5 against 12 quick requests. The test asks for at least one refusal, not for an
    // exact number.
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
        rig.service->signIn(json{{"custom_id", "dev-1"}}.dump(), "10.0.0.1").body["token"];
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
    // The "ë" takes two bytes in UTF-8, so this also shows that a name beyond ASCII comes back
    // unchanged.
    EXPECT_EQ(set.body["display_name"], "Zoë");
    std::string id = token.substr(0, token.find('.'));
    // Reads the store directly, since the answer alone would not prove that the name was kept.
    EXPECT_EQ(rig.store->player(id)->displayName, "Zoë");
    auto removed = rig.put("/v1/display-name", {{"display_name", ""}}, token);
    EXPECT_EQ(removed.status, 200);
    // The field stays in the answer as null, so a client can tell a removed name from a missing
    // field.
    EXPECT_TRUE(removed.body["display_name"].is_null());
    // The store holds no name at all afterwards, not an empty string.
    EXPECT_FALSE(rig.store->player(id)->displayName.has_value());
}

}  // namespace
}  // namespace qv::test
