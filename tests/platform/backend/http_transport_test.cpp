// The HTTP client of the leaderboard service against a small server of the test's own on a
// loopback port: answers come through poll() without blocking, every request has a time-out,
// and a service that is not there is "unreachable".
#include "platform/net/http_transport.hpp"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace qv {
namespace {

using Kind = BackendService::Error::Kind;
using Clock = std::chrono::steady_clock;

// One stub per test. Its handlers run on the server's own threads: the tests set the flags to
// choose the replies, and read what a handler recorded once the matching answer has come in, since
// a handler records before it replies.
class StubService {
  public:
    StubService() {
        // The 503 branch returns before the body and the counter are touched, so signIns counts
        // only the sign-ins that were granted.
        server.Post("/v1/sign-in", [this](const httplib::Request& req, httplib::Response& res) {
            if (signInDown) {
                res.status = 503;
                res.set_content(R"({"error":"store_unavailable"})", "application/json");
                return;
            }
            signInBody = req.body;
            ++signIns;
            // The count numbers the token: the first sign-in gives "tok1", the second "tok2". The
            // Authorization header recorded below then tells which session a request was sent
            // with.
            res.set_content(R"({"player_id":"p1","token":"tok)" + std::to_string(signIns) + "\"}",
                            "application/json");
        });
        server.Post("/v1/statistics", [this](const httplib::Request& req, httplib::Response& res) {
            authorization = req.get_header_value("Authorization");
            // Only the first statistics request meets the 401. Once expired is set, later ones get
            // 202 whatever token they carry.
            if (expireFirst && !expired) {
                expired = true;
                res.status = 401;
                res.set_content(R"({"error":"expired_token"})", "application/json");
                return;
            }
            res.status = 202;
            res.set_content(R"({"status":"queued","submission_id":"1"})", "application/json");
        });
        server.Get(R"(/v1/submissions/([^/]+))",
                   [this](const httplib::Request& req, httplib::Response& res) {
                       // Recorded before the busy check, so the path of a request answered with
                       // 429 can be checked too.
                       asked = req.matches[1];
                       if (busy) {
                           res.status = 429;
                           res.set_header("Retry-After", "7");
                           res.set_content(R"({"error":"rate_limited"})", "application/json");
                           return;
                       }
                       res.set_content(R"({"submission_id":")" + asked +
                                           R"(","status":"rejected","reason":"no game ends"})",
                                       "application/json");
                   });
        server.Get("/v1/leaderboard", [this](const httplib::Request& req, httplib::Response& res) {
            statistic = req.get_param_value("statistic");
            if (slow) std::this_thread::sleep_for(std::chrono::milliseconds(900));
            res.set_content(R"({"entries":[{"position":0,"player_id":"p1","value":5}],"total":1})",
                            "application/json");
        });
        // The port is bound before the thread starts, so url() is right from the moment the
        // constructor returns, and no fixed number can clash with another program. The wait below
        // makes sure both the first request and the destructor's stop() meet a running server.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~StubService() {
        // The order matters: listen_after_bind() returns only after stop(), so joining first would
        // wait forever, and a thread left unjoined would end the program.
        server.stop();
        thread.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port); }

    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::atomic<bool> slow{false};
    std::atomic<int> signIns{0};
    bool expireFirst = false, expired = false;
    std::atomic<bool> signInDown{false}, busy{false};
    std::string asked;
    std::string signInBody, authorization, statistic;
};

// Polls as a frame loop would, a few milliseconds apart, until `count` answers came.
std::vector<BackendAnswer> answers(HttpTransport& t, std::size_t count, double seconds = 5) {
    // The same vector goes into each poll and collects the answers. When the time runs out it
    // comes back short, so the callers assert its size before they index it.
    std::vector<BackendAnswer> out;
    auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (out.size() < count && Clock::now() < end) {
        t.poll(out);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return out;
}

// The meaning of text depends on the call: the secret for a sign-in, the statistic's name for a
// score or a page, the number for a submission.
BackendRequest make(std::uint64_t id, BackendRequest::Call call, std::string text = {}) {
    BackendRequest r;
    r.id = id;
    r.call = call;
    r.text = std::move(text);
    r.maxResults = 100;
    return r;
}

TEST(HttpTransport, SignsInThenSendsWithTheTokenAndReadsAPage) {
    StubService service;
    HttpTransport t({service.url(), 5});
    auto started = Clock::now();
    BackendRequest signIn = make(1, BackendRequest::Call::SignIn, "0123");
    signIn.installId = "i-1";
    signIn.proveInstallId = true;
    t.send(signIn);
    // Sending never waits for the network.
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - started).count(), 0.5);
    auto in = answers(t, 1);
    ASSERT_EQ(in.size(), 1u);
    EXPECT_TRUE(in[0].ok) << in[0].error.report;
    EXPECT_EQ(in[0].playerId, "p1");
    // The comparison is of the exact text, so the order of the keys counts as well. With
    // proveInstallId set, installId travels as previous_id.
    EXPECT_EQ(service.signInBody, R"({"install_secret":"0123","previous_id":"i-1"})");

    BackendRequest score = make(2, BackendRequest::Call::UpdateStatistic, "High Score");
    score.value = 12;
    t.send(score);
    t.send(make(3, BackendRequest::Call::GetLeaderboard, "High Score"));
    auto two = answers(t, 2);
    ASSERT_EQ(two.size(), 2u);
    for (auto& a : two) EXPECT_TRUE(a.ok) << a.error.report;
    EXPECT_EQ(service.authorization, "Bearer tok1");
    EXPECT_EQ(service.statistic, "High Score");
    // Both requests were under way together and may end in either order, so the page is found by
    // its id and not by its place.
    auto& page = two[0].id == 3 ? two[0] : two[1];
    ASSERT_EQ(page.entries.size(), 1u);
    EXPECT_EQ(page.entries[0].playerId, "p1");
}

TEST(HttpTransport, ASessionThatEndedIsRenewedWithTheSameSecret) {
    StubService service;
    service.expireFirst = true;
    HttpTransport t({service.url(), 5});
    t.send(make(1, BackendRequest::Call::SignIn, "abc"));
    ASSERT_EQ(answers(t, 1).size(), 1u);
    BackendRequest score = make(2, BackendRequest::Call::UpdateStatistic, "High Score");
    t.send(score);
    auto first = answers(t, 1);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_FALSE(first[0].ok);
    // A refusal would be a final no and the score would be lost, though only the session was at
    // fault.
    EXPECT_EQ(first[0].error.kind, Kind::Unreachable) << "worth sending again";
    while (t.inFlight() > 0) t.wait(0.05);
    // The renewal counts as in flight although the test never sent it, so the wait above covers
    // it: one sign-in from the test and one from the transport.
    EXPECT_EQ(service.signIns, 2);
    // The transport renews the session but leaves the score to its caller, who sends it again
    // under a new id.
    score.id = 3;
    t.send(score);
    auto again = answers(t, 1);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_TRUE(again[0].ok) << again[0].error.report;
    EXPECT_EQ(service.authorization, "Bearer tok2");
}

// A busy service's Retry-After reaches the game with its "later"; the question about a
// submission goes to that submission's own path.
TEST(HttpTransport, ABusyServiceSaysWhenToAskAgain) {
    StubService service;
    service.busy = true;
    HttpTransport t({service.url(), 5});
    t.send(make(1, BackendRequest::Call::SignIn, "abc"));
    ASSERT_EQ(answers(t, 1).size(), 1u);
    t.send(make(2, BackendRequest::Call::GetSubmission, "17"));
    auto busy = answers(t, 1);
    ASSERT_EQ(busy.size(), 1u);
    EXPECT_FALSE(busy[0].ok);
    EXPECT_EQ(busy[0].error.kind, Kind::Unreachable) << "429 is a later, never a no";
    EXPECT_EQ(busy[0].error.retryAfter, 7);
    EXPECT_EQ(service.asked, "17");
    service.busy = false;
    t.send(make(3, BackendRequest::Call::GetSubmission, "17"));
    auto verdict = answers(t, 1);
    ASSERT_EQ(verdict.size(), 1u);
    // A rejection is still an answered question: ok is true, and the verdict stands in submission.
    ASSERT_TRUE(verdict[0].ok) << verdict[0].error.report;
    EXPECT_EQ(verdict[0].submission.status, BackendService::Submission::Status::Rejected);
    EXPECT_EQ(verdict[0].submission.reason, "no game ends");
    // The 7 belonged to the earlier answer alone; a reply without the header reads as 0.
    EXPECT_EQ(verdict[0].error.retryAfter, 0);
}

// A session that ended while the service could not sign anyone in: the renewal failed, and
// the next request that needs the player starts another, so the one after it goes through.
TEST(HttpTransport, ARenewalThatFailedIsTriedAgainByTheNextRequest) {
    StubService service;
    service.expireFirst = true;
    HttpTransport t({service.url(), 5});
    t.send(make(1, BackendRequest::Call::SignIn, "abc"));
    ASSERT_EQ(answers(t, 1).size(), 1u);
    // Switched only after the first sign-in succeeded, so there is a session to lose and a secret
    // to renew it with.
    service.signInDown = true;
    t.send(make(2, BackendRequest::Call::UpdateStatistic, "High Score"));
    ASSERT_EQ(answers(t, 1).size(), 1u);  // 401: the renewal goes out, and fails
    // Bounded at 200 waits of 0.05 s, about ten seconds, so a renewal that never ends fails the
    // test instead of hanging it.
    for (int i = 0; i < 200 && t.inFlight() > 0; ++i) t.wait(0.05);
    EXPECT_EQ(service.signIns, 1);
    service.signInDown = false;
    // There is no token now, so this request is answered as unreachable and sets off the renewal
    // that brings "tok2".
    t.send(make(3, BackendRequest::Call::UpdateStatistic, "High Score"));
    auto waiting = answers(t, 1);
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_FALSE(waiting[0].ok);
    EXPECT_EQ(waiting[0].error.kind, Kind::Unreachable);
    for (int i = 0; i < 200 && t.inFlight() > 0; ++i) t.wait(0.05);
    EXPECT_EQ(service.signIns, 2);
    t.send(make(4, BackendRequest::Call::UpdateStatistic, "High Score"));
    auto sent = answers(t, 1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].ok) << sent[0].error.report;
    EXPECT_EQ(service.authorization, "Bearer tok2");
}

TEST(HttpTransport, AScoreBeforeAnySignInWaitsInsteadOfBeingRefused) {
    StubService service;
    HttpTransport t({service.url(), 5});
    t.send(make(1, BackendRequest::Call::UpdateStatistic, "High Score"));
    // Nothing went out: without a session the transport answers the score itself, and poll() hands
    // that answer over like any other.
    EXPECT_EQ(t.inFlight(), 0u);
    auto a = answers(t, 1);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_FALSE(a[0].ok);
    EXPECT_EQ(a[0].error.kind, Kind::Unreachable);
    EXPECT_TRUE(service.authorization.empty());
}

TEST(HttpTransport, NoServiceAtTheAddressIsUnreachable) {
    int port = 0;
    {
        // The stub lives only for this block. Its port was free a moment ago and nobody listens
        // there once the block ends.
        StubService gone;
        port = gone.port;
    }
    HttpTransport t({"http://127.0.0.1:" + std::to_string(port), 5});
    t.send(make(1, BackendRequest::Call::SignIn, "x"));
    auto a = answers(t, 1);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_FALSE(a[0].ok);
    EXPECT_EQ(a[0].error.kind, Kind::Unreachable);
}

TEST(HttpTransport, ARequestThatTakesTooLongEndsAtItsTimeOut) {
    StubService service;
    service.slow = true;
    // The stub replies after 0.9 s, three times this limit. The page read needs no sign-in first.
    HttpTransport t({service.url(), 0.3});
    auto started = Clock::now();
    t.send(make(1, BackendRequest::Call::GetLeaderboard, "High Score"));
    // The headless runner's wait: bounded by the request's own time-out.
    while (t.inFlight() > 0) t.wait(0.05);
    double took = std::chrono::duration<double>(Clock::now() - started).count();
    EXPECT_LT(took, 1.2);
    // Nothing is in flight any more, so the answer is already waiting and a short limit is enough.
    auto a = answers(t, 1, 0.5);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_FALSE(a[0].ok);
    EXPECT_EQ(a[0].error.kind, Kind::Unreachable);
    EXPECT_NE(a[0].error.report.find("GET"), std::string::npos);
}

}  // namespace
}  // namespace qv
