// Which web pages may call the service from a browser: the origins a host allows, and the
// headers its answers and its preflights carry for them (and not for others).
#include "server/cors.hpp"

#include <gtest/gtest.h>

#include "server/service_rig.hpp"

namespace qv::test {
namespace {

using nlohmann::json;
using server::CorsPolicy;

// Each row is handed to `check` as a list of one, so a bad origin is judged alone. A browser sends
// an origin as a lowercase scheme and host, plus a port only where it isn't the scheme's default.
// That is why a trailing slash, a path, a capital letter, or `:443` after https make an entry that
// could never equal a real `Origin` header.
TEST(Cors, OnlyOriginsAsABrowserSendsThemCanBeAllowed) {
    struct Case {
        const char* origin;
        bool good;
    } cases[] = {
        {"https://game.example.org", true},
        {"http://127.0.0.1:8000", true},
        {"http://[::1]:8000", true},
        {"http://localhost:5000", true},
        {"*", false},
        {"null", false},
        {"", false},
        {"game.example.org", false},
        {"https://game.example.org/", false},
        {"https://game.example.org/play", false},
        {"https://Game.example.org", false},
        {"https://game.example.org:443", false},
        {"http://game.example.org:80", false},
        {"ftp://game.example.org", false},
        {"https://user@game.example.org", false},
        {"https://game.example.org, https://other.example.org", false},
        {"https://-game.example.org", false},
        {"https://game..example.org", false},
        {"https://game.example.org:", false},
        {"https://game.example.org:123456", false},
        {"http://[::1", false},
        {"http://[::1]x", false},
    };
    // `check` returns an error text or nothing, so an origin is good when the optional is empty.
    // On a mismatch the origin and the error, if there is one, are printed.
    for (const Case& c : cases) {
        auto error = CorsPolicy::check({c.origin});
        EXPECT_EQ(!error.has_value(), c.good) << c.origin << ": " << error.value_or("");
    }
    // A good entry in front must not hide a bad one behind it, and the error has to quote the
    // entry at fault.
    auto error = CorsPolicy::check({"https://game.example.org", "*"});
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("\"*\""), std::string::npos) << *error;
}

TEST(Cors, AnOriginMatchesOnlyExactly) {
    CorsPolicy policy({"https://game.example.org", "http://127.0.0.1:8000"});
    EXPECT_TRUE(policy.allows("https://game.example.org"));
    EXPECT_TRUE(policy.allows("http://127.0.0.1:8000"));
    for (const char* other :
         {"", "null", "http://game.example.org", "https://game.example.org.evil.example",
          "https://evil.example?https://game.example.org", "https://game.example.org:8443",
          "http://127.0.0.1:8001", "http://127.0.0.1", "https://GAME.example.org"})
        EXPECT_FALSE(policy.allows(other)) << other;
    // A policy built without a list allows nobody, so a host has to opt in.
    EXPECT_FALSE(CorsPolicy().allows("https://game.example.org"));
}

const std::string kPage = "https://game.example.org";

// `more` is taken by value, so the caller's headers stay as they were and only the returned copy
// gains `Origin`.
httplib::Headers from(const std::string& origin, httplib::Headers more = {}) {
    more.emplace("Origin", origin);
    return more;
}

TEST(Cors, AnAllowedPageGetsItsPreflightAndItsAnswersOthersGetNoCorsHeader) {
    ServiceRig rig(0, CorsPolicy({kPage}));
    auto preflight = rig.client->Options(
        "/v1/statistics",
        from(kPage, {{"Access-Control-Request-Method", "POST"},
                     {"Access-Control-Request-Headers", "authorization,content-type"}}));
    // The client's result is empty when no answer came at all. Stopping here keeps the lines below
    // from reading through it.
    ASSERT_TRUE(preflight);
    EXPECT_EQ(preflight->status, 204);
    EXPECT_EQ(preflight->get_header_value("Access-Control-Allow-Origin"), kPage);
    EXPECT_EQ(preflight->get_header_value("Access-Control-Allow-Methods"), "GET, POST, PUT");
    EXPECT_EQ(preflight->get_header_value("Access-Control-Allow-Headers"),
              "Authorization, Content-Type");
    // `Vary: Origin` tells a cache that the answer depends on the asking page, so it doesn't hand
    // one page's copy to another.
    EXPECT_EQ(preflight->get_header_value("Vary"), "Origin");
    // `get_header_value` reads just one of several equal headers, so a doubled one would pass the
    // check above. Browsers reject an answer that has two.
    EXPECT_EQ(preflight->get_header_value_count("Access-Control-Allow-Origin"), 1u);

    // The answers themselves, a refusal too, so the page can read why.
    auto signIn =
        rig.client->Post("/v1/sign-in", from(kPage),
                         json{{"install_secret", secretFor("dev-1")}}.dump(), "application/json");
    ASSERT_TRUE(signIn);
    EXPECT_EQ(signIn->status, 200);
    EXPECT_EQ(signIn->get_header_value("Access-Control-Allow-Origin"), kPage);
    EXPECT_EQ(signIn->get_header_value("Vary"), "Origin");
    // A busy service's Retry-After is there for the page to read.
    EXPECT_EQ(signIn->get_header_value("Access-Control-Expose-Headers"), "Retry-After");
    auto refused = rig.client->Get("/v1/leaderboard?statistic=Nothing", from(kPage));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 404);
    EXPECT_EQ(refused->get_header_value("Access-Control-Allow-Origin"), kPage);
    // A path that doesn't exist needs the header as well as a refusal from a known path. Without
    // it the page's script could not read the 404.
    auto nowhere = rig.client->Get("/v2/nothing", from(kPage));
    ASSERT_TRUE(nowhere);
    EXPECT_EQ(nowhere->status, 404);
    EXPECT_EQ(nowhere->get_header_value("Access-Control-Allow-Origin"), kPage);

    // Another page, or a request from no page at all, gets no CORS header, but the service
    // still answers (it is the browser that keeps the answer from the page).
    for (const httplib::Headers& headers :
         {from("https://evil.example", {{"Access-Control-Request-Method", "POST"}}),
          httplib::Headers{{"Access-Control-Request-Method", "POST"}}}) {
        auto other = rig.client->Options("/v1/statistics", headers);
        ASSERT_TRUE(other);
        EXPECT_EQ(other->status, 204);
        auto board = rig.client->Get("/v1/leaderboard?statistic=High%20Score", headers);
        ASSERT_TRUE(board);
        EXPECT_EQ(board->status, 200);
        // These pointers reach into `other` and `board`, which live until the end of this pass of
        // the outer loop.
        for (const auto* answer : {&*other, &*board}) {
            // `rfind(prefix, 0)` looks at position 0 only, so it returns 0 exactly when the name
            // starts with the prefix.
            for (const auto& [name, value] : answer->headers)
                EXPECT_NE(name.rfind("Access-Control-", 0), 0u) << name << ": " << value;
            // Pages that aren't allowed get `Vary` too. A cached answer without it could be served
            // to the allowed page, whose browser would then block it.
            EXPECT_EQ(answer->get_header_value("Vary"), "Origin");
        }
    }
}

TEST(Cors, WithNoOriginAllowedNoAnswerCarriesCorsHeaders) {
    ServiceRig rig;
    auto preflight = rig.client->Options("/v1/sign-in",
                                         from(kPage, {{"Access-Control-Request-Method", "POST"}}));
    auto board = rig.client->Get("/v1/leaderboard?statistic=High%20Score", from(kPage));
    ASSERT_TRUE(preflight);
    ASSERT_TRUE(board);
    EXPECT_EQ(board->status, 200);
    // With an empty policy the answers are the same for every page, so even `Vary` is left out
    // here, unlike in the test above.
    for (const auto* answer : {&*preflight, &*board}) {
        EXPECT_FALSE(answer->has_header("Access-Control-Allow-Origin"));
        EXPECT_FALSE(answer->has_header("Access-Control-Allow-Methods"));
        EXPECT_FALSE(answer->has_header("Vary"));
    }
}

}  // namespace
}  // namespace qv::test
