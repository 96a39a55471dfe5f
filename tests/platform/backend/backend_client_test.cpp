// The client picked up part way into a run, as a replay of one game finds it: it numbers its
// requests where the recorded run was, and the answers to requests made before still read as
// theirs in the trace while they reach no callback.
#include "platform/backend/backend_client.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backend/backend_answer_codec.hpp"
#include "platform/backend/game_ticket.hpp"
#include "support/table_transport.hpp"

namespace qv {
namespace {

std::vector<std::string> lines;

void keep(void*, std::string_view line) {
    lines.emplace_back(line);
}

TEST(BackendClient, ResumedItNumbersOnAndTracesAnswersToTheRequestsThatWereWaiting) {
    lines.clear();
    Trace trace;
    trace.setLineListener(keep, nullptr);
    BackendClient sent(std::make_unique<ReplayTransport>(true), trace);
    sent.login(std::string(64, 'a'), "install", true, nullptr, nullptr);
    sent.getLeaderboard("High Score", 0, 10, nullptr, nullptr);
    ASSERT_EQ(sent.nextRequestId(), 3u);
    std::vector<BackendClient::Waiting> waiting = sent.waiting();
    ASSERT_EQ(waiting.size(), 2u);
    EXPECT_EQ(waiting[1].id, 2u);
    EXPECT_EQ(std::string(backendCallName(waiting[1].call)), "get_leaderboard");
    EXPECT_EQ(parseBackendCall("get_leaderboard"), BackendRequest::Call::GetLeaderboard);
    EXPECT_FALSE(parseBackendCall("jump").has_value());

    BackendClient resumed(std::make_unique<ReplayTransport>(true), trace);
    resumed.resumeFrom(sent.nextRequestId(), waiting);
    lines.clear();
    BackendAnswer page;
    page.id = 2;
    page.ok = true;
    resumed.deliverAnswer(encodeBackendAnswer(page));
    trace.flush();
    bool called = false;
    resumed.updateStatistic(
        "High Score", 60, "", "", [&](const BackendService::Submission&) { called = true; },
        nullptr);
    trace.flush();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find(R"("call":"get_leaderboard","id":2,"result":"ok")"), std::string::npos)
        << lines[0];
    EXPECT_NE(lines[1].find(R"("call":"update_statistic","id":3)"), std::string::npos) << lines[1];
    EXPECT_EQ(resumed.unanswered(), 2u);  // the login and the new update
    EXPECT_FALSE(called);
}

// Every answer that came, delivered as the next frame's input phase would.
void deliverAll(BackendClient& client) {
    std::vector<InputEvent> inputs;
    client.collectAnswers(inputs);
    for (const InputEvent& e : inputs) client.deliverAnswer(e.text);
}

// Signed in, the client keeps ten tickets; a game takes the one with the most time left and a
// new one is asked for in its place. Before any sign-in it asks for none.
TEST(BackendClient, KeepsAStockOfTenTicketsOnceSignedIn) {
    Trace trace;
    auto table = std::make_unique<testing::TableTransport>();
    testing::TableTransport& service = *table;
    BackendClient client(std::move(table), trace);
    MemoryTicketStore stock;
    FixedWallClock clock(2000);
    client.keepTickets(stock, clock);
    EXPECT_TRUE(client.handsOutTickets());
    EXPECT_FALSE(client.takeGameTicket().has_value());
    EXPECT_TRUE(service.requests.empty());

    client.login(std::string(64, 'a'), "install", true, nullptr, nullptr);
    deliverAll(client);  // the sign-in's answer: ten tickets asked for
    deliverAll(client);  // their answers
    ASSERT_EQ(service.requests.size(), 11u);
    EXPECT_EQ(service.requests.back().call, BackendRequest::Call::NewGame);
    ASSERT_EQ(stock.stock(2000).size(), 10u);

    std::optional<StoredTicket> taken = client.takeGameTicket();
    ASSERT_TRUE(taken);
    EXPECT_EQ(readTicketFields(taken->text)->issuedAt, 1010) << "the newest of the ten";
    EXPECT_EQ(service.requests.size(), 12u);
    deliverAll(client);
    EXPECT_EQ(stock.stock(2000).size(), 10u);
    // Past their lifetime they are let go, and none is handed out.
    EXPECT_TRUE(stock.stock(1000 + 11 + kTicketLifetimeSeconds).empty());
    clock.now = 1000 + 11 + kTicketLifetimeSeconds;
    EXPECT_FALSE(client.takeGameTicket().has_value());
}

}  // namespace
}  // namespace qv
