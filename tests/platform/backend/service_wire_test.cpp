// How the game reads the leaderboard service's answers, and how an answer keeps its content
// through the recording's text.
#include "platform/backend/service_wire.hpp"

#include <gtest/gtest.h>

#include "platform/backend/backend_answer_codec.hpp"

namespace qv {
namespace {

using Kind = BackendService::Error::Kind;

// The id is fixed at 9 so that a test can see it come back in the answer. Text and value are left
// for the tests that need them.
BackendRequest request(BackendRequest::Call call) {
    BackendRequest r;
    r.id = 9;
    r.call = call;
    return r;
}

// Each row gets the same readable body, so the status alone decides. Of the 4xx codes here, 401,
// 408 and 429 ask for another try and the rest are final; the 5xx codes ask for another try as
// well. The kind of a successful row is not compared.
TEST(ServiceWire, StatusCodesSayWhetherToTryAgain) {
    struct Case {
        long status;
        bool ok;
        Kind kind;
    } cases[] = {
        {200, true, {}},
        {202, true, {}},  // queued for verification
        {400, false, Kind::Refused},
        {403, false, Kind::Refused},  // another install's recording
        {404, false, Kind::Refused},
        {413, false, Kind::Refused},
        {422, false, Kind::Refused},
        {401, false, Kind::Unreachable},  // the session ended: sign in again and retry
        {408, false, Kind::Unreachable},
        {429, false, Kind::Unreachable},
        {500, false, Kind::Unreachable},
        {503, false, Kind::Unreachable},
    };
    // The token is set afresh for each row, because wireAnswer takes it by reference and may empty
    // it.
    for (const Case& c : cases) {
        std::string token = "t";
        BackendAnswer a =
            wireAnswer(request(BackendRequest::Call::UpdateStatistic), c.status,
                       R"({"status":"queued","submission_id":"17"})", "POST /v1/statistics", token);
        EXPECT_EQ(a.id, 9u);
        EXPECT_EQ(a.ok, c.ok) << c.status;
        if (!c.ok) {
            EXPECT_EQ(a.error.kind, c.kind) << c.status;
            EXPECT_NE(a.error.report.find(std::to_string(c.status)), std::string::npos);
        }
        // Only a 401 costs the session its token. A 503, for example, leaves "t" in place, so an
        // outage alone forces no new sign-in.
        EXPECT_EQ(token.empty(), c.status == 401) << c.status;
    }
}

// The token does not come back in the answer: wireAnswer writes it into the string its caller
// passed, here from empty to "T0K".
TEST(ServiceWire, ASignInKeepsItsTokenAndAPageItsRowsNamelessOnesIncluded) {
    std::string token;
    BackendAnswer in = wireAnswer(request(BackendRequest::Call::SignIn), 200,
                                  R"({"player_id":"abc","token":"T0K"})", "here", token);
    ASSERT_TRUE(in.ok);
    EXPECT_EQ(in.playerId, "abc");
    EXPECT_EQ(token, "T0K");

    // The two raw literals join into one JSON body. Its second row has no display_name and must
    // still be kept.
    BackendAnswer page =
        wireAnswer(request(BackendRequest::Call::GetLeaderboard), 200,
                   R"({"entries":[{"position":0,"player_id":"a","display_name":"Ann","value":90},)"
                   R"({"position":1,"player_id":"b","value":80}],"total":2})",
                   "here", token);
    ASSERT_TRUE(page.ok);
    ASSERT_EQ(page.entries.size(), 2u);
    EXPECT_EQ(page.entries[0].displayName, "Ann");
    EXPECT_TRUE(page.entries[0].hasDisplayName);
    // A missing name is told by the flag, not by an empty displayName.
    EXPECT_FALSE(page.entries[1].hasDisplayName);
    EXPECT_EQ(page.entries[1].value, 80);
    EXPECT_EQ(page.total, 2);
    EXPECT_FALSE(page.player);
}

// The size and the reader's place are extras. When they are missing or of the wrong type, total
// reads as -1, which no real board can have, and player stays empty, while the page still
// succeeds.
TEST(ServiceWire, APageTellsTheBoardsSizeAndTheReadersPlaceWhenTheServiceDoes) {
    struct Case {
        const char* body;
        std::int64_t total;
        std::optional<std::int64_t> position;
    };
    const Case cases[] = {
        {R"({"entries":[],"total":612,"player":{"position":431,"value":95}})", 612, 431},
        {R"({"entries":[]})", -1, std::nullopt},
        // Parts that do not read are left out; the page itself still counts.
        {R"({"entries":[],"total":"many","player":{"position":"first"}})", -1, std::nullopt},
        {R"({"entries":[],"total":3,"player":7})", 3, std::nullopt},
    };
    std::string token;
    for (const Case& c : cases) {
        BackendAnswer a =
            wireAnswer(request(BackendRequest::Call::GetLeaderboard), 200, c.body, "here", token);
        ASSERT_TRUE(a.ok) << c.body;
        EXPECT_EQ(a.total, c.total) << c.body;
        // This has to be an assertion that ends the test: the check below reads through a.player
        // and needs it to hold a value.
        ASSERT_EQ(a.player.has_value(), c.position.has_value()) << c.body;
        if (c.position) {
            EXPECT_EQ(a.player->position, *c.position);
        }
    }
}

// A 200 is not enough: a page needs a list of entries. An empty body, text that is not JSON,
// entries that are a number and an object without entries all fail, and as unreachable, so the
// request may be tried again. Contrast this with a bad total, which only drops the total.
TEST(ServiceWire, AnUnreadableAnswerIsNoSuccess) {
    std::string token;
    for (const char* body : {"", "not json", R"({"entries":5})", R"({"player_id":1})"}) {
        BackendAnswer a =
            wireAnswer(request(BackendRequest::Call::GetLeaderboard), 200, body, "here", token);
        EXPECT_FALSE(a.ok) << body;
        EXPECT_EQ(a.error.kind, Kind::Unreachable);
    }
}

TEST(ServiceWire, RequestsCarryWhatTheServiceReads) {
    BackendRequest r = request(BackendRequest::Call::UpdateStatistic);
    r.text = "High Score";
    r.value = 75;
    r.recording = "quorvane-replay 1\n";
    WireRequest w = wireRequest(r);
    EXPECT_EQ(w.method, "POST");
    EXPECT_EQ(w.path, "/v1/statistics");
    EXPECT_TRUE(w.needsPlayer);
    // Compared as exact text, with the keys in alphabetical order. The line break that ends the
    // recording goes out as a backslash and an n, as JSON requires.
    EXPECT_EQ(w.body, R"({"name":"High Score","recording":"quorvane-replay 1\n","value":75})");
    BackendRequest page = request(BackendRequest::Call::GetLeaderboard);
    page.text = "High Score";
    page.maxResults = 100;
    WireRequest g = wireRequest(page);
    // Anyone may read a page, so it can go out without a token, where a score has to wait for one.
    EXPECT_FALSE(g.needsPlayer);
    // The statistic's name comes first and maxResults third, as decimal text.
    ASSERT_EQ(g.query.size(), 3u);
    EXPECT_EQ(g.query[0].second, "High Score");
    EXPECT_EQ(g.query[2].second, "100");
}

// What the service made of a best, from its answer to the update and to the question after it.
// Only a verdict it says ends the wait; a word the game does not know, or a queued submission
// without a number, is no verdict: the best waits and is asked about again.
TEST(ServiceWire, SubmissionAnswersSayWhetherTheBestMayLeaveTheOutbox) {
    using Status = BackendService::Submission::Status;
    using Call = BackendRequest::Call;
    // In the rows where ok is false, the fields after it are only fillers: the loop checks the
    // kind of error there and goes on to the next row.
    struct Case {
        Call call;
        long status;
        const char* body;
        bool ok;
        Status verdict;
        const char* id;
        const char* replaced;
        const char* reason;
    } cases[] = {
        {Call::UpdateStatistic, 202,
         R"({"status":"queued","submission_id":"17","replaced":"16","message":"m"})", true,
         Status::Queued, "17", "16", ""},
        {Call::UpdateStatistic, 200, R"({"status":"unchanged","best":330})", true,
         Status::Unchanged, "", "", ""},
        // A service that plays nothing again takes a best without a word about it.
        {Call::UpdateStatistic, 200, "{}", true, Status::Accepted, "", "", ""},
        {Call::UpdateStatistic, 202, R"({"status":"queued"})", false, Status::Accepted, "", "", ""},
        {Call::GetSubmission, 200, R"({"submission_id":"17","status":"queued"})", true,
         Status::Queued, "17", "", ""},
        {Call::GetSubmission, 200, R"({"submission_id":17,"status":"accepted"})", true,
         Status::Accepted, "17", "", ""},
        {Call::GetSubmission, 200, R"({"status":"replaced"})", true, Status::Replaced, "17", "",
         ""},
        {Call::GetSubmission, 200,
         R"({"submission_id":"17","status":"rejected","reason":"the replayed game ended at 312, not at 324"})",
         true, Status::Rejected, "17", "", "the replayed game ended at 312, not at 324"},
        {Call::GetSubmission, 200, R"({"submission_id":"17","status":"pondering"})", false,
         Status::Accepted, "", "", ""},
        {Call::GetSubmission, 200, R"({"submission_id":"17","status":5})", false, Status::Accepted,
         "", "", ""},
    };
    for (const Case& c : cases) {
        std::string token = "t";
        BackendRequest r = request(c.call);
        // The number that was asked about. The "replaced" row has no submission_id in its body and
        // yet expects "17", so the answer falls back on the request. The "unchanged" row is an
        // update and expects an empty id, so no such fallback applies there.
        r.text = "17";
        BackendAnswer a = wireAnswer(r, c.status, c.body, "here", token);
        SCOPED_TRACE(c.body);
        EXPECT_EQ(a.ok, c.ok);
        if (!c.ok) {
            // Unreachable and not refused, so the best is kept and the question can be put again.
            EXPECT_EQ(a.error.kind, Kind::Unreachable);
            continue;
        }
        EXPECT_EQ(a.submission.status, c.verdict);
        // The service may write the number as text or as a JSON number: both "17" and 17 read as
        // the text "17".
        EXPECT_EQ(a.submission.id, c.id);
        EXPECT_EQ(a.submission.replaced, c.replaced);
        // Only the service's reason lands here. The "message" in the first row is ignored, so that
        // row expects an empty text.
        EXPECT_EQ(a.submission.reason, c.reason);
    }
    // A submission the service does not know of this player is a final no.
    std::string token = "t";
    BackendAnswer unknown = wireAnswer(request(Call::GetSubmission), 404,
                                       R"({"error":"unknown_submission"})", "here", token);
    EXPECT_FALSE(unknown.ok);
    EXPECT_EQ(unknown.error.kind, Kind::Refused);
}

// The number becomes one escaped path segment. Left as it is, "../sign-in" would lead out of the
// submissions to /v1/sign-in, and "?" or "#" would cut the path short. Escaped, "17?x=1#y" becomes
// "17%3Fx%3D1%23y".
TEST(ServiceWire, ASubmissionsNumberNeverChangesThePathAsked) {
    const std::pair<const char*, const char*> cases[] = {
        {"17", "/v1/submissions/17"},
        {"../sign-in", "/v1/submissions/..%2Fsign-in"},
        {"17?x=1#y", "/v1/submissions/17%3Fx%3D1%23y"},
        {"a b", "/v1/submissions/a%20b"},
    };
    for (auto [id, path] : cases) {
        BackendRequest r = request(BackendRequest::Call::GetSubmission);
        r.text = id;
        WireRequest w = wireRequest(r);
        EXPECT_EQ(w.method, "GET");
        EXPECT_EQ(w.path, path);
        EXPECT_TRUE(w.needsPlayer);
        EXPECT_TRUE(w.body.empty());
    }
}

TEST(AnswerCodec, AnAnswerReadsBackTheSameFromItsText) {
    BackendAnswer a;
    a.id = 41;
    a.ok = true;
    // Letters outside ASCII, quotes and angle brackets have to survive the text form. The second
    // row checks that a player without a name stays one.
    a.entries = {{0, "Zoë \"Z\" <b>", true, "p1", 120}, {1, "", false, "p2", 7}};
    std::optional<BackendAnswer> b = decodeBackendAnswer(encodeBackendAnswer(a));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->id, 41u);
    ASSERT_EQ(b->entries.size(), 2u);
    EXPECT_EQ(b->entries[0].displayName, "Zoë \"Z\" <b>");
    EXPECT_FALSE(b->entries[1].hasDisplayName);
    // Neither the size nor the place was set, and both must read back as not known rather than as
    // zero.
    EXPECT_EQ(b->total, -1);
    EXPECT_FALSE(b->player);

    // A page's board size and the reader's place travel too.
    a.total = 612;
    a.player = BackendService::Standing{431, 95};
    b = decodeBackendAnswer(encodeBackendAnswer(a));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->total, 612);
    ASSERT_TRUE(b->player);
    EXPECT_EQ(b->player->position, 431);
    EXPECT_EQ(b->player->value, 95);

    BackendAnswer f;
    f.id = 2;
    // This sets only the kind and the report; ok keeps its default of false.
    f.error = {Kind::Refused, "HTTP 400"};
    std::optional<BackendAnswer> g = decodeBackendAnswer(encodeBackendAnswer(f));
    ASSERT_TRUE(g);
    EXPECT_FALSE(g->ok);
    EXPECT_EQ(g->error.kind, Kind::Refused);
    EXPECT_EQ(g->error.report, "HTTP 400");

    // A submission's fate and the service's Retry-After travel too; an answer of a recording
    // from before submissions were asked about reads as a final yes.
    BackendAnswer q;
    q.id = 3;
    q.ok = true;
    // Status, id, replaced and reason, each with a different value, so two fields swapped by the
    // codec would show.
    q.submission = {BackendService::Submission::Status::Rejected, "17", "16", "too fast"};
    std::optional<BackendAnswer> r = decodeBackendAnswer(encodeBackendAnswer(q));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->submission.status, BackendService::Submission::Status::Rejected);
    EXPECT_EQ(r->submission.id, "17");
    EXPECT_EQ(r->submission.replaced, "16");
    EXPECT_EQ(r->submission.reason, "too fast");
    // A text without a status reads as accepted, as the bare "{}" reply to an update does above.
    std::optional<BackendAnswer> old = decodeBackendAnswer(R"({"id":3,"ok":true})");
    ASSERT_TRUE(old);
    EXPECT_EQ(old->submission.status, BackendService::Submission::Status::Accepted);
    // A status that is there but unknown is another matter: the whole answer is turned down
    // instead of falling back on accepted.
    EXPECT_FALSE(decodeBackendAnswer(R"({"id":3,"ok":true,"status":"pondering"})"));
    // The failed answer from above is used again, now with a wait, which must come back with the
    // error.
    f.error.retryAfter = 30;
    g = decodeBackendAnswer(encodeBackendAnswer(f));
    ASSERT_TRUE(g);
    EXPECT_EQ(g->error.retryAfter, 30);

    // Broken JSON gives no answer, and neither does one without an id, since nothing would tell
    // which request it belongs to.
    EXPECT_FALSE(decodeBackendAnswer("{"));
    EXPECT_FALSE(decodeBackendAnswer(R"({"ok":true})"));
}

}  // namespace
}  // namespace qv
