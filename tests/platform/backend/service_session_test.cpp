// The session both network transports keep (the desktop's libcurl one and the page's fetch
// one): when it renews itself, and when it must not. The transports' own tests and the browser
// test send the same sequences over real connections.
#include "platform/backend/service_session.hpp"

#include <gtest/gtest.h>

namespace qv {
namespace {

using Call = BackendRequest::Call;

BackendRequest request(std::uint64_t id, Call call, std::string text = {}) {
    BackendRequest r;
    r.id = id;
    r.call = call;
    r.text = std::move(text);
    return r;
}

const std::string kSignedIn = R"({"player_id":"p1","token":"t1"})";
const std::string kEnded = R"({"error":"bad_token"})";
const std::string kDown = R"({"error":"store_unavailable"})";

// Sends `r` through the session as a transport does; true when it may go out.
bool goesOut(ServiceSession& s, const BackendRequest& r) {
    return !s.holdBack(r, wireRequest(r), "http://service").has_value();
}

TEST(ServiceSession, ASessionThatEndedIsRenewedOnceWithTheLastSignIn) {
    ServiceSession s;
    BackendRequest signIn = request(1, Call::SignIn, "secret");
    ASSERT_TRUE(goesOut(s, signIn));
    EXPECT_TRUE(s.answer(signIn, 200, kSignedIn, "here").ok);
    EXPECT_EQ(s.token(), "t1");
    EXPECT_FALSE(s.renewalToSend()) << "nothing to renew while the session holds";

    BackendRequest score = request(2, Call::UpdateStatistic, "High Score");
    ASSERT_TRUE(goesOut(s, score));
    BackendAnswer ended = s.answer(score, 401, kEnded, "here");
    EXPECT_FALSE(ended.ok);
    EXPECT_EQ(ended.error.kind, BackendService::Error::Kind::Unreachable) << "sent again later";
    EXPECT_TRUE(s.token().empty());
    std::optional<BackendRequest> renewal = s.renewalToSend();
    ASSERT_TRUE(renewal);
    EXPECT_EQ(renewal->call, Call::SignIn);
    EXPECT_EQ(renewal->text, "secret");

    // While it is on its way, a second 401 and requests held back start no other.
    BackendRequest name = request(3, Call::UpdateDisplayName, "Ann");
    s.answer(name, 401, kEnded, "here");
    EXPECT_FALSE(goesOut(s, name));
    EXPECT_FALSE(s.renewalToSend());

    s.answer(*renewal, 200, R"({"player_id":"p1","token":"t2"})", "here");
    s.renewalEnded();
    EXPECT_EQ(s.token(), "t2");
    EXPECT_FALSE(s.renewalToSend());
    EXPECT_TRUE(goesOut(s, name));
}

// The service could not sign anyone in when the session ended: the next request that needs
// the player is held back and starts the renewal again, until one gets through.
TEST(ServiceSession, ARenewalThatFailedIsTriedAgainByTheNextRequestThatNeedsThePlayer) {
    ServiceSession s;
    BackendRequest signIn = request(1, Call::SignIn, "secret");
    goesOut(s, signIn);
    s.answer(signIn, 200, kSignedIn, "here");
    BackendRequest score = request(2, Call::UpdateStatistic, "High Score");
    s.answer(score, 401, kEnded, "here");
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::optional<BackendRequest> renewal = s.renewalToSend();
        ASSERT_TRUE(renewal) << attempt;
        s.answer(*renewal, 503, kDown, "here");
        s.renewalEnded();
        EXPECT_FALSE(s.renewalToSend()) << "only a request that needs the player asks again";
        // A page read needs no player: it goes out without a token and asks for nothing.
        EXPECT_TRUE(goesOut(s, request(3, Call::GetLeaderboard, "High Score")));
        EXPECT_FALSE(s.renewalToSend());
        EXPECT_FALSE(goesOut(s, score));
    }
    std::optional<BackendRequest> renewal = s.renewalToSend();
    ASSERT_TRUE(renewal);
    s.answer(*renewal, 200, R"({"player_id":"p1","token":"t2"})", "here");
    s.renewalEnded();
    EXPECT_TRUE(goesOut(s, score));
}

TEST(ServiceSession, NoRenewalWithoutASessionBeforeOrForARefusedSignIn) {
    ServiceSession s;
    BackendRequest score = request(2, Call::UpdateStatistic, "High Score");
    // Before any sign-in a score waits for the game's own.
    EXPECT_FALSE(goesOut(s, score));
    EXPECT_FALSE(s.renewalToSend());
    // A sign-in the service turns away is the game's to try again, not the session's.
    BackendRequest signIn = request(1, Call::SignIn, "secret");
    goesOut(s, signIn);
    s.answer(signIn, 401, kEnded, "here");
    EXPECT_FALSE(s.renewalToSend());
    EXPECT_FALSE(goesOut(s, score));
    EXPECT_FALSE(s.renewalToSend()) << "never signed in: nothing to renew";
}

}  // namespace
}  // namespace qv
