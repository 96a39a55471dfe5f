// Crashes of Redis and of the server itself lose no score the service answered for: every
// submission answered as queued reaches the leaderboard once verified.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/services/temp_folder.hpp"
#include "server/server_fixtures.hpp"
#include "server/server_process.hpp"

namespace qv::test {
namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// A token starts with the player's id and a dot. Without a dot `find` gives `npos`, and the whole
// text comes back.
std::string playerOf(const std::string& token) {
    return token.substr(0, token.find('.'));
}

// Waits until every expected row is on the board, for at most 30 s.
bool boardHolds(ServerProcess& server, const std::map<std::string, std::int64_t>& expected) {
    // Verification goes on after a submission is answered, so the board is polled. The steady
    // clock keeps the limit right even if the system time is changed.
    auto until = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < until) {
        auto rows = server.board();
        // Only the expected rows are compared; others on the board are ignored, and an empty
        // `expected` holds at once. `count` must come before `rows[player]`, because indexing a
        // missing player would insert a row.
        bool all = true;
        for (const auto& [player, value] : expected)
            all = all && rows.count(player) && rows[player] == value;
        if (all) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// In the Redis test the first three are submitted before the kill and the other three during the
// outage.
constexpr int kInstalls = 6;

std::string installName(int i) {
    return "install-" + std::to_string(i);
}

TEST(CrashRecovery, RedisKilledInTheMiddleOfSubmissionsLosesNoQueuedScore) {
    TempFolder here;
    std::filesystem::create_directories(here / "redis");
    RedisServer redis(here / "redis");
    ServerProcess server(here.path(), redis.url(), 2);
    // The games are played while Redis is still up, so only the submissions meet the outage.
    std::vector<ServerProcess::Played> played;
    for (int i = 0; i < kInstalls; ++i) played.push_back(server.play(here.path(), installName(i)));

    // Holds just the submissions the service accepted, since those are the ones it has promised to
    // keep.
    std::map<std::string, std::int64_t> answered;
    // With 50 ms after each failed try, 200 tries last at least 10 s, far more than the 400 ms
    // before Redis is started again.
    auto submitUntilAnswered = [&](std::size_t i) {
        for (int attempt = 0; attempt < 200; ++attempt) {
            int status = server.submit(played[i]);
            // Either status ends the tries and makes the score one that must reach the board.
            // Anything else has to be 503, which is tried again.
            if (status == 202 || status == 200) {
                answered[playerOf(played[i].token)] = std::stoll(played[i].game.clock);
                return true;
            }
            EXPECT_EQ(status, 503);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    };
    // Three submissions, and Redis dies while their games are being played again.
    for (std::size_t i = 0; i < 3; ++i) ASSERT_TRUE(submitUntilAnswered(i));
    redis.killHard();
    // Both checks come before the restart thread exists, so Redis is certainly down. A submission
    // that can't be stored must be refused rather than answered as queued.
    EXPECT_EQ(server.status("/health"), 503);
    EXPECT_EQ(server.submit(played[3]), 503);
    std::thread restart([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        redis.start();
    });
    // The others keep trying through the outage, as the game's outbox does.
    for (std::size_t i = 3; i < played.size(); ++i) EXPECT_TRUE(submitUntilAnswered(i));
    // The loop above uses EXPECT, not ASSERT, so that this join is reached. Returning early would
    // destroy a thread still joinable, which ends the whole process.
    restart.join();
    EXPECT_EQ(server.status("/health"), 200);
    // `answered` includes the three scores accepted before the kill, so the queue itself has to
    // survive it.
    EXPECT_TRUE(boardHolds(server, answered)) << readFile(here / "server.log");
}

// The parameter names the store to run on: "redis" starts a Redis, while the other value uses an
// SQLite file.
class ServerCrash : public ::testing::TestWithParam<std::string> {};

TEST_P(ServerCrash, SubmissionsQueuedBeforeAServerCrashAreVerifiedAfterIt) {
    TempFolder here;
    // Declared outside the block of the first server, so that Redis keeps running through the
    // crash. It stays null for SQLite.
    std::unique_ptr<RedisServer> redis;
    std::string store = "sqlite:" + (here / "board.db").string();
    if (GetParam() == "redis") {
        std::filesystem::create_directories(here / "redis");
        redis = std::make_unique<RedisServer>(here / "redis");
        store = redis->url();
    }
    std::map<std::string, std::int64_t> answered;
    {
        // A server without verifiers of its own keeps every submission on the queue.
        ServerProcess first(here.path(), store, 0);
        for (int i = 0; i < kInstalls; ++i) {
            ServerProcess::Played p = first.play(here.path(), installName(i));
            ASSERT_EQ(first.submit(p), 202);
            answered[playerOf(p.token)] = std::stoll(p.game.clock);
        }
        // The crash comes while the whole queue is waiting. The second server opens the same store
        // with three verifiers and has to find the work there.
        first.crash();
    }
    ServerProcess second(here.path(), store, 3);
    EXPECT_TRUE(boardHolds(second, answered)) << readFile(here / "server.log");
}

TEST(CrashRecovery, PagesCanComeFromAReplicaWhileWritesGoToThePrimary) {
    TempFolder here;
    std::filesystem::create_directories(here / "primary");
    std::filesystem::create_directories(here / "replica");
    RedisServer primary(here / "primary");
    // The primary has to be started first, as the replica is given its port.
    RedisServer replica(here / "replica",
                        {"--replicaof", "127.0.0.1", std::to_string(primary.port())});
    ServerProcess server(here.path(), primary.url(), 2, {"--page-store", replica.url()});
    ServerProcess::Played p = server.play(here.path(), installName(0));
    ASSERT_EQ(server.submit(p), 202);
    // The row can be seen only after it has been verified, written to the primary and copied to
    // the replica. The polling in `boardHolds` covers that delay.
    EXPECT_TRUE(boardHolds(server, {{playerOf(p.token), std::stoll(p.game.clock)}}))
        << readFile(here / "server.log");
    // The replica is the one read: without it, no page.
    replica.killHard();
    // The primary is still up here, so a 503 shows that pages don't fall back to it.
    EXPECT_EQ(server.status("/v1/leaderboard?statistic=High%20Score"), 503);
}

TEST(CrashRecovery, ARedisWithAPasswordTakesItFromTheEnvironment) {
    TempFolder here;
    std::filesystem::create_directories(here / "redis");
    RedisServer redis(here / "redis", {"--requirepass", "a redis password"});
    {
        ServerProcess without(here.path(), redis.url(), 0);
        // Five pages and one health check meet the same refusal, so that the log can be checked
        // for repeats.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(without.status("/v1/leaderboard?statistic=High%20Score"), 503);
        EXPECT_EQ(without.status("/health"), 503);
        without.crash();
    }
    // Its cause is in the log, once however many requests met it.
    const std::string refused = readFile(here / "server.log");
    // `NOAUTH` is Redis's own reply to a command sent before the password.
    const std::string cause = "store unavailable: redis: NOAUTH";
    ASSERT_NE(refused.find(cause), std::string::npos) << refused;
    // The second search starts one character after the first hit. The ASSERT above makes sure that
    // there is a first hit.
    EXPECT_EQ(refused.find(cause, refused.find(cause) + 1), std::string::npos) << refused;
    ServerProcess with(here.path(), redis.url(), 1, {},
                       {"QUORVANE_REDIS_PASSWORD=a redis password"});
    EXPECT_EQ(with.status("/health"), 200);
    ServerProcess::Played p = with.play(here.path(), installName(0));
    ASSERT_EQ(with.submit(p), 202);
    EXPECT_TRUE(boardHolds(with, {{playerOf(p.token), std::stoll(p.game.clock)}}));
    // The password is never written to the log.
    EXPECT_EQ(readFile(here / "server.log").find("a redis password"), std::string::npos);
}

// The generator uses the parameter as the end of the test's name, so values may have only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Engines, ServerCrash, ::testing::Values("sqlite", "redis"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace qv::test
