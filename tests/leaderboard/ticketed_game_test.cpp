// A game played against the service starts from a ticket of the service: the install keeps a
// stock of ten, a game takes one as its scene is built and draws from its seed, the game's
// recording names it, and both the run's recording and the game's own replay to the same trace.
#include <fstream>
#include <string>

#include "online_rig.hpp"
#include "platform/backend/game_ticket.hpp"
#include "platform/headless/replay.hpp"
#include "platform/random.hpp"
#include "platform/services/log.hpp"
#include "platform/services/ticket_store.hpp"
#include "support/trace_reader.hpp"

namespace qv::online {
namespace {

// The trace from the game's scene_loaded line on, without `saved` (a replay keeps its
// preferences in memory) and without the frame and time of each line (a replay of one game
// counts them as the run did, but a whole run's replay may start its clock elsewhere).
std::vector<std::string> fromTheGame(const std::vector<std::string>& trace) {
    std::vector<std::string> out;
    bool inGame = false;
    for (std::string line : trace) {
        if (line.find(R"("event":"scene_loaded","name":"game")") != std::string::npos)
            inGame = true;
        if (!inGame) continue;
        for (const char* saved : {",\"saved\":true", ",\"saved\":false"})
            if (auto at = line.find(saved); at != std::string::npos)
                line.erase(at, std::string_view(saved).size());
        out.push_back(line);
        if (line.find(R"("event":"game_over")") != std::string::npos) break;
    }
    return out;
}

std::vector<std::string> replay(const fs::path& recording, const fs::path& trace) {
    RunOptions o;
    o.headless = true;
    o.replay = recording;
    o.trace = trace;
    auto created = Session::create(o, {}, false);
    if (!std::holds_alternative<std::unique_ptr<Session>>(created)) return {};
    Session& s = *std::get<std::unique_ptr<Session>>(created);
    while (s.step()) {
    }
    s.finish();
    return testing::readLines(trace);
}

TEST(TicketedGame, StartsFromItsTicketsSeedAndReplaysTheSame) {
    OnlineRig rig("ticketed");
    ASSERT_FALSE(rig.playOneGame(1, /*online=*/true).empty());
    const fs::path data = rig.install(1);

    // The game's recording names its ticket and starts from the state its seed gives.
    auto read = readRecording(data / "replays" / "last-game.qvreplay");
    ASSERT_TRUE(std::holds_alternative<Recording>(read)) << std::get<std::string>(read);
    const Recording& game = std::get<Recording>(read);
    std::optional<GameTicket> ticket = readTicketFields(game.ticket);
    ASSERT_TRUE(ticket) << game.ticket;
    EXPECT_EQ(ticket->playerId, rig.playerOf(1));
    ASSERT_TRUE(game.random.has_value());
    EXPECT_EQ(*game.random, Random(ticket->seed).state());
    EXPECT_EQ(game.seed, ticket->seed);

    // The stock is full again, without the ticket the game took.
    MemoryLog log;
    auto stock = SqliteTicketStore::open(data / "tickets.sqlite", log)->stock(0);
    EXPECT_EQ(stock.size(), 10u);
    for (const StoredTicket& t : stock) EXPECT_NE(t.text, game.ticket);

    // The run's recording starts from the stock the install had and takes the same ticket;
    // the game's recording plays its game alone. Both give the game's trace.
    const std::vector<std::string> played = fromTheGame(testing::readLines(data / "game.jsonl"));
    ASSERT_FALSE(played.empty());
    EXPECT_EQ(fromTheGame(replay(data / "replays" / "last-game.qvreplay", rig.dir() / "g.jsonl")),
              played);
    auto run = readRecording(data / "replays" / "last.qvreplay");
    ASSERT_TRUE(std::holds_alternative<Recording>(run));
    EXPECT_TRUE(std::get<Recording>(run).ticketStock.empty()) << "a fresh install has none";
    EXPECT_EQ(fromTheGame(replay(data / "replays" / "last.qvreplay", rig.dir() / "r.jsonl")),
              played);

    // An install that was online once plays offline from a ticket it kept; its run's
    // recording starts from that stock, and takes the same ticket again.
    rig.run(2, "", 3);
    ASSERT_FALSE(rig.playOneGame(2, /*online=*/false).empty());
    const fs::path other = rig.install(2);
    auto offline = readRecording(other / "replays" / "last.qvreplay");
    ASSERT_TRUE(std::holds_alternative<Recording>(offline));
    EXPECT_EQ(std::get<Recording>(offline).ticketStock.size(), 10u);
    auto offlineGame = readRecording(other / "replays" / "last-game.qvreplay");
    ASSERT_TRUE(std::holds_alternative<Recording>(offlineGame));
    EXPECT_FALSE(std::get<Recording>(offlineGame).ticket.empty());
    EXPECT_EQ(fromTheGame(replay(other / "replays" / "last.qvreplay", rig.dir() / "r2.jsonl")),
              fromTheGame(testing::readLines(other / "game.jsonl")));
}

}  // namespace
}  // namespace qv::online
