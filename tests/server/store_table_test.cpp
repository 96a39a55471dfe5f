// One table of cases that both store engines must pass.
#include <gtest/gtest.h>
#include <hiredis/hiredis.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <thread>

#include "platform/services/temp_folder.hpp"
#include "ranking/rules.hpp"
#include "ranking/sqlite_store.hpp"
#include "server/leaderboard_service.hpp"
#include "server/redis_store.hpp"
#include "server/server_fixtures.hpp"

namespace qv::server {
namespace {

using ranking::SqliteStore;

const std::string kStat = "High Score";
// Short enough for a test to outwait it.
constexpr int kReclaimAfterMs = 50;

void outwaitTheReclaimTime() {
    std::this_thread::sleep_for(std::chrono::milliseconds(kReclaimAfterMs + 30));
}

// A store of one engine in a temporary folder, with its Redis when it needs one.
struct Engine {
    std::string name;
    std::function<std::unique_ptr<Store>(const std::filesystem::path&,
                                         std::unique_ptr<test::RedisServer>&)>
        open;
    // A player as a store from before install secrets kept it: by its custom id alone.
    std::function<std::string(Store&, test::RedisServer*, const std::string& customId)>
        addOldPlayer;
    friend void PrintTo(const Engine& e, std::ostream* os) { *os << e.name; }
};

class StoreTable : public ::testing::TestWithParam<Engine> {
  protected:
    // Runs before each test for each engine, so every test starts with an empty store.
    void SetUp() override { store = GetParam().open(folder.path(), redis); }

    // A submission that passed verification.
    std::string put(const std::string& player, std::int64_t value) {
        store->enqueue(player, kStat, value, "recording");
        auto job = store->claim("test", 1000);
        EXPECT_TRUE(job.has_value());
        return job ? store->finish(*job, true, "") : "";
    }
    // A player signed in with a secret of its own, named `name`.
    std::string newPlayer(const std::string& name) {
        return store->signIn(test::secretFor(name), name).playerId;
    }
    Submitted submit(const std::string& player, std::int64_t value, const std::string& ticket,
                     std::int64_t maxQueued = 0) {
        ranking::NewSubmission n;
        n.playerId = player;
        n.statistic = kStat;
        n.value = value;
        n.recording = "recording of " + ticket;
        n.ticketId = ticket;
        n.ticketExpiresAt = std::time(nullptr) + 3600;
        n.maxQueued = maxQueued;
        n.now = std::time(nullptr);
        return store->submit(n);
    }

    // The order matters at the end of a test: the store goes first, then its Redis server, then
    // the folder that both used.
    test::TempFolder folder;
    std::unique_ptr<test::RedisServer> redis;
    std::unique_ptr<Store> store;
};

TEST_P(StoreTable, SignInKeepsOnePlayerPerSecretAndTakesAnOldPlayerOverOnce) {
    Player a = store->signIn("digest-a", "device-a");
    Player again = store->signIn("digest-a", "");
    Player b = store->signIn("digest-b", "device-a");  // a name taken already
    EXPECT_EQ(a.playerId, again.playerId);
    EXPECT_NE(a.playerId, b.playerId);
    EXPECT_EQ(store->player(a.playerId)->customId, "device-a");
    EXPECT_EQ(store->player(b.playerId)->customId, "");
    EXPECT_FALSE(store->player("0000000000000000").has_value());

    // An install from before secrets proves its old custom id once; then the id alone takes
    // that player over for nobody else.
    const std::string old = GetParam().addOldPlayer(*store, redis.get(), "old-device");
    Player owner = store->signIn("digest-owner", "old-device");
    EXPECT_EQ(owner.playerId, old);
    EXPECT_EQ(owner.customId, "old-device");
    EXPECT_EQ(store->signIn("digest-owner", "").playerId, owner.playerId);
    Player thief = store->signIn("digest-thief", "old-device");
    EXPECT_NE(thief.playerId, owner.playerId);
}

// Each ticket goes with one submission; each player has at most one waiting, the newer in
// place of the older; past the queue's bound nothing is taken, and nothing changes.
TEST_P(StoreTable, ATicketCountsOnceAndAPlayerHasOneSubmissionWaiting) {
    using Outcome = Submitted::Outcome;
    std::string p = newPlayer("p"), q = newPlayer("q"), r = newPlayer("r");
    Submitted first = submit(p, 40, "T1");
    ASSERT_EQ(first.outcome, Outcome::Queued);
    EXPECT_EQ(submit(p, 45, "T1").outcome, Outcome::TicketUsed);
    Submitted newer = submit(p, 42, "T2");
    ASSERT_EQ(newer.outcome, Outcome::Queued);
    EXPECT_EQ(newer.replaced, first.id);
    EXPECT_EQ(store->submission(first.id)->status, "replaced");
    EXPECT_EQ(store->submission(first.id)->reason, ranking::kReplacedReason);
    // Only the newer one is handed to a verifier.
    auto job = store->claim("v1", 1000);
    ASSERT_TRUE(job);
    EXPECT_EQ(job->id, newer.id);
    EXPECT_EQ(job->recording, "recording of T2");
    EXPECT_FALSE(store->claim("v2", 50).has_value());
    // One replaced while a verifier plays it: its verdict comes too late and changes nothing.
    Submitted newest = submit(p, 43, "T3");
    EXPECT_EQ(newest.replaced, newer.id);
    EXPECT_EQ(store->finish(*job, true, ""), "replaced");
    EXPECT_FALSE(store->best(kStat, p).has_value());

    // Two may wait: q's fills the queue, r's is refused and leaves its ticket unused, while p's
    // newer one still takes the place of p's own.
    EXPECT_EQ(submit(q, 30, "T4", 2).outcome, Outcome::Queued);
    EXPECT_EQ(submit(r, 30, "T5", 2).outcome, Outcome::QueueFull);
    EXPECT_EQ(submit(p, 44, "T6", 2).outcome, Outcome::Queued);
    auto next = store->claim("v3", 1000);
    ASSERT_TRUE(next);
    store->finish(*next, true, "");
    EXPECT_EQ(submit(r, 30, "T5", 2).outcome, Outcome::Queued);

    // Not above the best: nothing waits, and the ticket is spent all the same.
    auto done = store->claim("v4", 1000);
    ASSERT_TRUE(done);
    store->finish(*done, true, "");
    const std::string& bestOf = done->playerId;
    Submitted lower = submit(bestOf, done->value, "T7");
    EXPECT_EQ(lower.outcome, Outcome::Unchanged);
    EXPECT_EQ(lower.best, done->value);
    EXPECT_EQ(submit(bestOf, done->value + 100, "T7").outcome, Outcome::TicketUsed);
}

TEST_P(StoreTable, KeepsEachPlayersBestAndSaysWhenNothingChanged) {
    std::string p = newPlayer("d");
    // The rows run in order on one player, so each starts from the best of the row before. After
    // 30, both 29 and a second 30 change nothing; 31 replaces it, and 0 leaves 31 standing.
    struct Case {
        std::int64_t value;
        const char* status;
        std::int64_t best;
    } cases[] = {{30, "accepted", 30},
                 {29, "unchanged", 30},
                 {30, "unchanged", 30},
                 {31, "accepted", 31},
                 {0, "unchanged", 31}};
    for (const Case& c : cases) {
        EXPECT_EQ(put(p, c.value), c.status) << c.value;
        EXPECT_EQ(store->best(kStat, p), c.best) << c.value;
    }
    // Five submissions by one player still make a single entry.
    EXPECT_EQ(store->page(kStat, 0, 100).total, 1);
}

TEST_P(StoreTable, RanksAndTiesByWhoReachedTheValueFirst) {
    std::string first = newPlayer("first"), second = newPlayer("second"), top = newPlayer("top");
    // The order of these calls decides the tie: both reach 50, but first gets there earlier.
    put(first, 50);
    put(second, 50);
    put(top, 70);
    // The first player reaching 50 again keeps its earlier reach.
    put(first, 50);
    BoardPage page = store->page(kStat, 0, 10);
    ASSERT_EQ(page.entries.size(), 3u);
    EXPECT_EQ(page.entries[0].playerId, top);
    EXPECT_EQ(page.entries[1].playerId, first);
    EXPECT_EQ(page.entries[2].playerId, second);
    // Equal values do not share a position: 70, 50 and 50 stand at 0, 1 and 2.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(page.entries[std::size_t(i)].position, i);
    // rank() must agree with the positions that page() gives, ties included.
    EXPECT_EQ(store->rank(kStat, top), 0);
    EXPECT_EQ(store->rank(kStat, first), 1);
    EXPECT_EQ(store->rank(kStat, second), 2);
    // A player without a score has no rank at all, rather than the last one.
    EXPECT_FALSE(store->rank(kStat, newPlayer("no score")).has_value());
    EXPECT_EQ(page.entries[1].value, 50);
    // A new best moves a player up past the ones that reached it later.
    put(second, 71);
    EXPECT_EQ(store->page(kStat, 0, 1).entries[0].playerId, second);
    EXPECT_EQ(store->rank(kStat, second), 0);
    // The values are now 71, 70 and 50, so first drops from 1 to 2 although its own score did not
    // change.
    EXPECT_EQ(store->rank(kStat, first), 2);
}

TEST_P(StoreTable, PagesFromAnyStartWithUpToAHundredEntries) {
    const int players = 120;
    // Player i scores 1000 - i, so the entry at position i must hold 1000 - i, down to 881 at
    // position 119.
    for (int i = 0; i < players; ++i) put(newPlayer(std::to_string(i) + "d"), 1000 - i);
    // From 95 only 120 - 95 = 25 entries are left, even when 100 are asked for, and the first
    // holds 1000 - 95 = 905. A start at or past 120 gives an empty page.
    struct Case {
        std::int64_t start;
        int max;
        std::size_t count;
        std::int64_t firstValue;
    } cases[] = {{0, 100, 100, 1000}, {0, 5, 5, 1000},  {95, 5, 5, 905}, {95, 100, 25, 905},
                 {119, 100, 1, 881},  {120, 100, 0, 0}, {500, 10, 0, 0}};
    for (const Case& c : cases) {
        BoardPage page = store->page(kStat, c.start, c.max);
        // The total counts the whole board, so it stays 120 even for an empty page.
        EXPECT_EQ(page.total, players);
        ASSERT_EQ(page.entries.size(), c.count) << c.start << " " << c.max;
        // front() and back() are undefined on an empty vector.
        if (c.count == 0) continue;
        EXPECT_EQ(page.entries.front().position, c.start);
        EXPECT_EQ(page.entries.front().value, c.firstValue);
        // A page of 25 from 95 ends at 95 + 25 - 1 = 119.
        EXPECT_EQ(page.entries.back().position, c.start + std::int64_t(c.count) - 1);
    }
}

TEST_P(StoreTable, DisplayNamesShowOnTheBoardAndAnEmptyOneRemovesIt) {
    std::string p = newPlayer("d");
    put(p, 10);
    EXPECT_FALSE(store->page(kStat, 0, 1).entries[0].displayName.has_value());
    // The longest name there is, in a script of several bytes a character.
    std::string longest;
    // 25 characters of two bytes each make 50 bytes, so a limit counted in bytes or a cut inside a
    // character would show.
    for (int i = 0; i < 25; ++i) longest += "\xc3\xa9";
    store->setDisplayName(p, longest);
    EXPECT_EQ(store->page(kStat, 0, 1).entries[0].displayName, longest);
    EXPECT_EQ(store->player(p)->displayName, longest);
    store->setDisplayName(p, "Ann");
    EXPECT_EQ(store->page(kStat, 0, 1).entries[0].displayName, "Ann");
    // An empty name leaves no value, not an empty string, both on the board and in the player's
    // record.
    store->setDisplayName(p, "");
    EXPECT_FALSE(store->page(kStat, 0, 1).entries[0].displayName.has_value());
    EXPECT_FALSE(store->player(p)->displayName.has_value());
}

TEST_P(StoreTable, TheQueueGivesEachSubmissionToOneVerifierAndKeepsTheVerdict) {
    std::string p = newPlayer("d");
    const std::int64_t before = store->queued();
    std::string a = store->enqueue(p, kStat, 40, "one");
    std::string b = store->enqueue(p, kStat, 41, "two");
    EXPECT_EQ(store->submission(a)->status, "queued");
    auto first = store->claim("v1", 1000);
    auto second = store->claim("v2", 1000);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->id, second->id);
    EXPECT_FALSE(store->claim("v3", 100).has_value());
    // Taken by a verifier is still waiting for the verdict; a verdict ends the wait.
    EXPECT_EQ(store->queued(), before + 2);
    EXPECT_EQ(first->recording, first->id == a ? "one" : "two");
    EXPECT_EQ(store->finish(*first, false, "the replayed game ended at 3, not at 40"), "rejected");
    EXPECT_EQ(store->queued(), before + 1);
    EXPECT_EQ(store->finish(*second, true, ""), "accepted");
    EXPECT_EQ(store->queued(), before);
    auto s = store->submission(first->id);
    EXPECT_EQ(s->status, "rejected");
    EXPECT_EQ(s->reason, "the replayed game ended at 3, not at 40");
    EXPECT_EQ(s->playerId, p);
    EXPECT_EQ(store->best(kStat, p), second->value);
    EXPECT_FALSE(store->submission("987654").has_value());
}

TEST_P(StoreTable, StoppingTheClaimsEndsAWaitingOneAndKeepsTheQueueForTheNextStart) {
    using namespace std::chrono_literals;
    // Claims that would wait far longer than the test may take; the bound below only catches
    // one that does not end.
    const int longWaitMs = 60000;
    auto waiting = std::async(std::launch::async, [&] { return store->claim("v1", longWaitMs); });
    // Most likely waiting by now; a claim that has not begun must end all the same.
    std::this_thread::sleep_for(100ms);
    store->stopClaims();
    ASSERT_EQ(waiting.wait_for(20s), std::future_status::ready) << "the claim did not end";
    EXPECT_FALSE(waiting.get().has_value());

    // Later claims give nothing at once, and what is queued stays queued.
    std::string p = newPlayer("d");
    std::string id = store->enqueue(p, kStat, 40, "one");
    auto later = std::async(std::launch::async, [&] { return store->claim("v2", longWaitMs); });
    ASSERT_EQ(later.wait_for(20s), std::future_status::ready) << "the claim did not end";
    EXPECT_FALSE(later.get().has_value());
    EXPECT_EQ(store->submission(id)->status, "queued");
    // Everything else goes on, on connections the stop did not touch.
    EXPECT_EQ(store->page(kStat, 0, 10).total, 0);
    EXPECT_EQ(store->player(p)->customId, "d");
}

TEST_P(StoreTable, ASubmissionNoVerifierFinishesIsPutAsideAfterTwoReclaims) {
    std::string p = newPlayer("d");
    std::string stuck = store->enqueue(p, kStat, 40, "a recording that stops every verifier");
    auto first = store->claim("v1", 1000);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->takes, 1);
    // Within the reclaim time the first verifier still holds it.
    EXPECT_FALSE(store->reclaim("v2").has_value());
    // Each verifier that takes it stops (or hangs) and never finishes it.
    for (int take = 2; take <= ranking::kMaxVerifierTakes; ++take) {
        outwaitTheReclaimTime();
        auto again = store->reclaim(std::to_string(take));
        ASSERT_TRUE(again) << take;
        EXPECT_EQ(again->id, stuck);
        EXPECT_EQ(again->takes, take);
        EXPECT_EQ(again->recording, "a recording that stops every verifier");
    }
    outwaitTheReclaimTime();
    std::string waiting = store->enqueue(p, kStat, 41, "a good one");
    // Put aside instead of handed out again; what is new is there as ever.
    EXPECT_FALSE(store->reclaim("v4").has_value());
    auto aside = store->submission(stuck);
    EXPECT_EQ(aside->status, "rejected");
    EXPECT_EQ(aside->reason, ranking::kPutAsideReason);
    auto next = store->claim("v4", 1000);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->id, waiting);
    // A verifier that comes back with a verdict after all changes nothing.
    EXPECT_EQ(store->finish(*first, true, ""), "rejected");
    EXPECT_EQ(store->submission(stuck)->reason, ranking::kPutAsideReason);
    EXPECT_FALSE(store->best(kStat, p).has_value());
    EXPECT_EQ(store->finish(*next, true, ""), "accepted");
    EXPECT_EQ(store->best(kStat, p), 41);
}

INSTANTIATE_TEST_SUITE_P(
    Engines, StoreTable,
    ::testing::Values(
        Engine{"sqlite",
               [](const std::filesystem::path& dir, std::unique_ptr<test::RedisServer>&) {
                   std::string error;
                   std::unique_ptr<Store> s =
                       SqliteStore::open(dir / "board.db", error, kReclaimAfterMs);
                   EXPECT_TRUE(s) << error;
                   return s;
               },
               [](Store& store, test::RedisServer*, const std::string& customId) {
                   // A player row with its custom id alone, as a file from before secrets has.
                   return dynamic_cast<SqliteStore&>(store).localPlayer(customId).playerId;
               }},
        Engine{"redis",
               [](const std::filesystem::path& dir, std::unique_ptr<test::RedisServer>& redis) {
                   redis = std::make_unique<test::RedisServer>(dir);
                   return std::unique_ptr<Store>(std::make_unique<RedisStore>(
                       "127.0.0.1", redis->port(), 0, kReclaimAfterMs));
               },
               [](Store&, test::RedisServer* redis, const std::string& customId) {
                   // The keys a Redis from before secrets has for a player.
                   const std::string playerId = "00000000000000AA";
                   redisContext* c = redisConnect("127.0.0.1", redis->port());
                   EXPECT_TRUE(c && !c->err);
                   freeReplyObject(redisCommand(c, "HSET qv:player:%s custom_id %s",
                                                playerId.c_str(), customId.c_str()));
                   freeReplyObject(
                       redisCommand(c, "SET qv:custom:%s %s", customId.c_str(), playerId.c_str()));
                   redisFree(c);
                   return playerId;
               }}),
    [](const auto& info) { return info.param.name; });

// A process that crashed on a submission leaves it queued with its take counted: the next run
// of the process takes it again at once, and puts it aside after the third.
TEST(SqliteStoreRestart, ASubmissionAnEarlierRunTookIsReclaimedAtOnce) {
    test::TempFolder folder;
    std::string error, id, player;
    for (int run = 1; run <= ranking::kMaxVerifierTakes; ++run) {
        auto store = SqliteStore::open(folder / "board.db", error);
        ASSERT_TRUE(store) << error;
        if (run == 1) {
            player = store->signIn("digest", "d").playerId;
            id = store->enqueue(player, kStat, 40, "recording");
            auto job = store->claim("v", 1000);
            ASSERT_TRUE(job);
            EXPECT_EQ(job->takes, 1);
            continue;  // the process dies with it
        }
        EXPECT_FALSE(store->claim("v", 10).has_value()) << "it is not new";
        auto job = store->reclaim("v");
        ASSERT_TRUE(job) << run;
        EXPECT_EQ(job->id, id);
        EXPECT_EQ(job->takes, run);
    }
    auto store = SqliteStore::open(folder / "board.db", error);
    EXPECT_FALSE(store->reclaim("v").has_value());
    EXPECT_EQ(store->submission(id)->status, "rejected");
    EXPECT_EQ(store->submission(id)->reason, ranking::kPutAsideReason);
}

// A file from before install secrets: its players signed in by custom id alone. Opened, it
// keeps every player with its name and score, and each player is taken over by the first
// secret that proves its custom id.
TEST(SqliteStoreRestart, AFileFromBeforeSecretsKeepsItsPlayers) {
    test::TempFolder folder;
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((folder / "board.db").c_str(), &db), SQLITE_OK);
        const char* old = R"sql(
CREATE TABLE players(player_id TEXT PRIMARY KEY, custom_id TEXT NOT NULL UNIQUE,
  display_name TEXT);
CREATE TABLE scores(statistic TEXT NOT NULL, player_id TEXT NOT NULL, value INTEGER NOT NULL,
  seq INTEGER NOT NULL, PRIMARY KEY(statistic, player_id));
CREATE TABLE submissions(id INTEGER PRIMARY KEY AUTOINCREMENT, player_id TEXT NOT NULL,
  statistic TEXT NOT NULL, value INTEGER NOT NULL, recording BLOB, status TEXT NOT NULL,
  reason TEXT NOT NULL DEFAULT '');
INSERT INTO players VALUES('8F6133C606BB795B', '0123456789abcdef0123456789abcdef', 'Ann');
INSERT INTO scores VALUES('High Score', '8F6133C606BB795B', 324, 1);
)sql";
        ASSERT_EQ(sqlite3_exec(db, old, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    std::string error;
    auto store = SqliteStore::open(folder / "board.db", error);
    ASSERT_TRUE(store) << error;
    Player p = store->signIn("digest", "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(p.playerId, "8F6133C606BB795B");
    EXPECT_EQ(p.displayName, "Ann");
    EXPECT_EQ(store->best(kStat, p.playerId), 324);
    EXPECT_EQ(store->signIn("digest", "").playerId, p.playerId);
    EXPECT_NE(store->signIn("another", "0123456789abcdef0123456789abcdef").playerId, p.playerId);
    // The file stays as it is now at the next opening.
    store.reset();
    store = SqliteStore::open(folder / "board.db", error);
    ASSERT_TRUE(store) << error;
    EXPECT_EQ(store->signIn("digest", "").playerId, p.playerId);
}

}  // namespace
}  // namespace qv::server

namespace qv::server {
namespace {

// Each server holds every display name, so a page costs Redis one read: a name another
// server changes shows on the next page here, and so do names stored before servers held them.
// After a restart of Redis they are read again whole. The board's total is held the same way.
TEST(RedisStoreNames, ANameChangedByAnotherServerShowsOnTheNextPage) {
    test::TempFolder folder;
    test::RedisServer redis(folder.path());
    RedisStore here("127.0.0.1", redis.port(), 0, kReclaimAfterMs),
        there("127.0.0.1", redis.port(), 0, kReclaimAfterMs);
    // A name from before: in the hash, with no change noted.
    redisContext* c = redisConnect("127.0.0.1", redis.port());
    ASSERT_TRUE(c && !c->err);
    freeReplyObject(redisCommand(c, "HSET qv:names old Olga"));
    redisFree(c);
    for (const char* player : {"old", "new"}) {
        there.enqueue(player, kStat, 10, "recording");
        auto job = there.claim("test", 1000);
        ASSERT_TRUE(job);
        there.finish(*job, true, "");
    }
    using Names = std::map<std::string, std::string>;
    auto names = [&] {
        Names shown;
        for (const auto& e : here.page(kStat, 0, 10).entries)
            shown[e.playerId] = e.displayName.value_or("-");
        return shown;
    };
    // Redis tells this server of the other's change as it makes it; the news takes a moment
    // to arrive, far less than the second this server would hold a name unasked.
    auto showsWithinHalfASecond = [&](const Names& expected) {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
        while (names() != expected && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return names() == expected;
    };
    EXPECT_EQ(names(), (Names{{"old", "Olga"}, {"new", "-"}}));
    // Held here from now on: once read, and again when a change is reported.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    there.setDisplayName("new", "Ann");
    EXPECT_TRUE(showsWithinHalfASecond({{"old", "Olga"}, {"new", "Ann"}}));
    there.setDisplayName("old", "");
    there.setDisplayName("new", "Bo");
    EXPECT_TRUE(showsWithinHalfASecond({{"old", "-"}, {"new", "Bo"}}));
    // A name changed here shows on the very next page.
    here.setDisplayName("new", "Cy");
    EXPECT_EQ(names(), (Names{{"old", "-"}, {"new", "Cy"}}));
    // So does a new entry on the board, in the board's total.
    there.enqueue("third", kStat, 5, "recording");
    auto third = there.claim("test", 1000);
    ASSERT_TRUE(third);
    there.finish(*third, true, "");
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (here.page(kStat, 0, 10).total != 3 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(here.page(kStat, 0, 10).total, 3);
    // A Redis that restarted empty (its count begun again) is read whole again.
    redis.killHard();
    std::filesystem::remove_all(folder.path() / "appendonlydir");
    redis.start();
    there.enqueue("new", kStat, 10, "recording");
    auto job = there.claim("test", 1000);
    ASSERT_TRUE(job);
    there.finish(*job, true, "");
    // The connection this server kept from before is found closed and dropped, not used:
    // the first page after the restart is answered.
    EXPECT_EQ(names(), (Names{{"new", "-"}}));
    EXPECT_EQ(here.page(kStat, 0, 10).total, 1);
}

// Readers of one page at the same moment share Redis's answer: every page they get is whole and
// in order, and a page read after a board update returns shows that update.
TEST(RedisStorePages, ConcurrentReadersOfOnePageGetWholePagesAndSeeEachWriteBeforeThem) {
    test::TempFolder folder;
    test::RedisServer redis(folder.path());
    RedisStore store("127.0.0.1", redis.port(), 0, kReclaimAfterMs);
    auto reach = [&](const std::string& player, std::int64_t value) {
        store.enqueue(player, kStat, value, "recording");
        auto job = store.claim("test", 1000);
        ASSERT_TRUE(job);
        store.finish(*job, true, "");
    };
    constexpr int kPlayers = 30;
    std::vector<std::string> ids, names;
    for (int i = 0; i < kPlayers; ++i) {
        ids.push_back(std::to_string(i) + "p");
        names.push_back(std::to_string(i) + " named");
        reach(ids.back(), 10 + i);
        store.setDisplayName(ids.back(), names.back());
    }
    // One player climbs above the rest, one board update at a time; `done` is the last value
    // whose update has returned.
    std::atomic<std::int64_t> done{0};
    std::atomic<bool> climbing{true};
    std::thread climber([&] {
        for (std::int64_t value = 100; value < 140; ++value) {
            reach("climber", value);
            done = value;
        }
        climbing = false;
    });
    std::vector<std::future<std::string>> readers;
    for (int r = 0; r < 16; ++r)
        readers.push_back(std::async(std::launch::async, [&]() -> std::string {
            for (int i = 0; i < 2000 && (climbing || i < 50); ++i) {
                const std::int64_t before = done;
                BoardPage page = store.page(kStat, 0, 100);
                const bool climbed = before > 0;
                if (page.total != kPlayers + 1 && (climbed || page.total != kPlayers))
                    return "a wrong total";
                std::size_t first = 0;
                if (page.entries[0].playerId == "climber") {
                    if (page.entries[0].value < before)
                        return "a value from before an update that had returned";
                    first = 1;
                } else if (climbed) {
                    return "the climber missing after an update";
                }
                // The total is read beside the entries: a write between the two may show in one.
                if (page.entries.size() != first + kPlayers) return "a short page";
                for (std::size_t e = first; e < page.entries.size(); ++e) {
                    const ranking::BoardEntry& entry = page.entries[e];
                    const int i = kPlayers - 1 - int(e - first);
                    if (entry.position != std::int64_t(e) || entry.playerId != ids[i] ||
                        entry.value != 10 + i || entry.displayName != names[i])
                        return "a wrong entry: " + entry.playerId;
                }
            }
            return "";
        }));
    for (auto& r : readers) EXPECT_EQ(r.get(), "");
    climber.join();
    EXPECT_EQ(store.page(kStat, 0, 1).entries.at(0).value, 139);
}

// Readers without a token share a page written out once, as readers of the store share its
// read: each page is whole, and one asked for after a board update returned shows it.
TEST(ServicePages, ReadersWithoutATokenShareOneWrittenPageAndSeeEachUpdateBeforeThem) {
    test::TempFolder folder;
    test::RedisServer redis(folder.path());
    RedisStore store("127.0.0.1", redis.port(), 0, kReclaimAfterMs);
    const std::string secret = "a test secret of more than thirty-two bytes";
    LeaderboardService service(store, std::get<TokenSigner>(TokenSigner::make(secret, 3600)),
                               ServiceLimits{0, 0}, secret);
    auto reach = [&](const std::string& player, std::int64_t value) {
        store.enqueue(player, kStat, value, "recording");
        auto job = store.claim("test", 1000);
        ASSERT_TRUE(job);
        store.finish(*job, true, "");
    };
    constexpr int kPlayers = 20;
    for (int i = 0; i < kPlayers; ++i) reach(std::to_string(i) + "p", 10 + i);
    std::atomic<std::int64_t> done{0};
    std::atomic<bool> climbing{true};
    std::thread climber([&] {
        for (std::int64_t value = 100; value < 130; ++value) {
            reach("climber", value);
            done = value;
        }
        climbing = false;
    });
    const std::multimap<std::string, std::string> query{{"statistic", kStat}, {"max", "100"}};
    std::vector<std::future<std::string>> readers;
    for (int r = 0; r < 16; ++r)
        readers.push_back(std::async(std::launch::async, [&]() -> std::string {
            for (int i = 0; i < 2000 && (climbing || i < 50); ++i) {
                const std::int64_t before = done;
                ApiAnswer a = service.leaderboard("", query, "127.0.0.1");
                if (a.status != 200 || !a.text) return "no page written out";
                auto page = nlohmann::json::parse(*a.text, nullptr, false);
                if (!page.is_object() || !page["entries"].is_array()) return "a page cut short";
                const auto& entries = page["entries"];
                const bool climbed = entries.size() == kPlayers + 1;
                if (!climbed && entries.size() != kPlayers) return "a short page";
                if (before > 0 && !climbed) return "the climber missing after an update";
                if (climbed && (entries[0]["player_id"] != "climber" ||
                                entries[0]["value"].get<std::int64_t>() < before))
                    return "a value from before an update that had returned";
            }
            return "";
        }));
    for (auto& r : readers) EXPECT_EQ(r.get(), "");
    climber.join();
}

// A page held in memory and read past half its time is still answered from memory, and its
// reader is given the one read that replaces it, which brings what changed since.
TEST(ServicePages, APageReadPastHalfItsTimeIsReadAgainOnceAndShowsWhatChanged) {
    test::TempFolder folder;
    std::string error;
    auto store = SqliteStore::open(folder.path() / "board.db", error);
    ASSERT_TRUE(store) << error;
    const std::string secret = "a test secret of more than thirty-two bytes";
    // Long enough that no step below lets the page age out on a busy machine.
    constexpr int kCacheMs = 1000;
    LeaderboardService service(*store, std::get<TokenSigner>(TokenSigner::make(secret, 3600)),
                               ServiceLimits{0, kCacheMs}, secret);
    auto reach = [&](const std::string& player, std::int64_t value) {
        store->enqueue(player, kStat, value, "recording");
        auto job = store->claim("test", 1000);
        ASSERT_TRUE(job);
        store->finish(*job, true, "");
    };
    const std::multimap<std::string, std::string> query{{"statistic", kStat}};
    auto total = [](const ApiAnswer& a) {
        return nlohmann::json::parse(*a.text).value("total", std::int64_t(-1));
    };
    reach("first", 10);
    EXPECT_EQ(total(service.leaderboard("", query, "a")), 1);
    std::function<void()> refresh;
    auto held = service.leaderboardFromMemory("", query, "a", &refresh);
    ASSERT_TRUE(held);
    EXPECT_FALSE(refresh) << "a page just read is not read again";
    reach("second", 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(kCacheMs / 2 + 50));
    held = service.leaderboardFromMemory("", query, "a", &refresh);
    ASSERT_TRUE(held);
    EXPECT_EQ(total(*held), 1);
    ASSERT_TRUE(refresh);
    std::function<void()> another;
    ASSERT_TRUE(service.leaderboardFromMemory("", query, "a", &another));
    EXPECT_FALSE(another) << "one read again at a time";
    refresh();
    held = service.leaderboardFromMemory("", query, "a", &another);
    ASSERT_TRUE(held);
    EXPECT_EQ(total(*held), 2);
    EXPECT_FALSE(another);
}

}  // namespace
}  // namespace qv::server
