// The quorvane-server program's start: a secret is required, its help and its errors.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

#include "platform/services/temp_folder.hpp"
#include "server/server_fixtures.hpp"

namespace qv::test {
namespace {

// Each case runs the server to its own end and checks the exit status and the message. wait() has
// no time limit, so a server that accepted a bad setting and kept running would hold the test
// here.
TEST(ServerProgram, RefusesToStartWithoutAGoodSecretAndExplainsItsFlags) {
    TempFolder here;
    // The two files sit on either side of the limit: 31 bytes is one too few and 32 is just
    // enough. Cases about other flags use the good one, so the secret cannot be the reason for
    // their refusal.
    std::ofstream(here / "short") << std::string(31, 's');
    std::ofstream(here / "good") << std::string(32, 's');
    // One store address serves nearly every case, as these runs are expected to end with a refusal
    // and not to keep the database.
    std::string store = "sqlite:" + (here / "board.db").string();
    struct Case {
        // Names the case in failure messages, since the loop reports the same source line for all
        // of them.
        const char* what;
        std::vector<std::string> args;
        // Entries have the form NAME=value and are added to the environment inherited from the
        // test, not put in its place.
        std::vector<std::string> environment;
        // 0 for the help text and 2 for every refused setting.
        int status;
        // A part of the expected message, looked for anywhere in the log.
        const char* says;
    } cases[] = {
        {"help", {"--help"}, {}, 0, "--secret-file"},
        {"no secret", {"--store", store}, {}, 2, "no secret"},
        {"a secret of 31 bytes",
         {"--store", store, "--secret-file", (here / "short").string()},
         {},
         2,
         "needs at least 32"},
        {"a short secret in the environment",
         {"--store", store},
         {"QUORVANE_SECRET=tooshort"},
         2,
         "needs at least 32"},
        {"a secret file that is not there",
         {"--store", store, "--secret-file", (here / "missing").string()},
         {},
         2,
         "cannot read the secret file"},
        {"an unknown store",
         {"--store", "mongodb://x", "--secret-file", (here / "good").string()},
         {},
         2,
         "unknown store"},
        {"a rate limit that is not a number",
         {"--store", store, "--secret-file", (here / "good").string(), "--rate-limit", "nan"},
         {},
         2,
         "--rate-limit"},
        {"a thread count out of range",
         {"--store", store, "--secret-file", (here / "good").string(), "--http-threads",
          "100000000"},
         {},
         2,
         "--http-threads"},
        {"a negative token lifetime",
         {"--store", store, "--secret-file", (here / "good").string(), "--token-ttl", "-5"},
         {},
         2,
         "--token-ttl"},
        {"every origin allowed",
         {"--store", store, "--secret-file", (here / "good").string(), "--allow-origin",
          "https://game.example.org,*"},
         {},
         2,
         "--allow-origin: \"*\" is not allowed"},
        {"an origin with a path",
         {"--store", store, "--secret-file", (here / "good").string()},
         {"QUORVANE_ALLOW_ORIGIN=https://game.example.org/play"},
         2,
         "is not an origin"},
        {"a load balancer that is not an address",
         {"--store", store, "--secret-file", (here / "good").string(), "--trusted-proxy",
          "10.0.0.0/8,balancer.example.org"},
         {},
         2,
         "--trusted-proxy: \"balancer.example.org\" is not an address"},
        {"metrics on the public port",
         {"--store", store, "--secret-file", (here / "good").string(), "--listen", "127.0.0.1:8089",
          "--metrics-listen", "127.0.0.1:8089"},
         {},
         2,
         "--metrics-listen must not be the public"},
        {"a bad metrics address",
         {"--store", store, "--secret-file", (here / "good").string(), "--metrics-listen", "9100"},
         {},
         2,
         "--metrics-listen: \"9100\" is not HOST:PORT"},
        {"a bad listen address",
         {"--store", store, "--secret-file", (here / "good").string(), "--listen", "nowhere"},
         {},
         2,
         "is not HOST:PORT"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // ChildProcess appends to its log, so each case needs a fresh file; otherwise a message
        // from an earlier case could satisfy a later one.
        std::filesystem::path log = here / ("log" + std::to_string(n++));
        std::vector<std::string> argv{QV_SERVER_BINARY};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        // Help goes to standard output, which the child process drops; its status tells.
        ChildProcess server(argv, log, c.environment);
        EXPECT_EQ(server.wait(), c.status) << c.what;
        if (c.status != 0) {
            EXPECT_NE(readFile(log).find(c.says), std::string::npos)
                << c.what << ": " << readFile(log);
        }
    }
}

// A server that takes games however soon they arrive must not pass for one that ranks only
// games played in real time: it says so as it starts, and only then.
TEST(ServerProgram, SaysAtItsStartWhenItTakesGamesPlayedTooFast) {
    // Declared before the server, so it is destroyed after it and the folder outlives the process
    // using it.
    TempFolder here;
    std::ofstream(here / "secret") << std::string(32, 's');
    // Runs the same server without and with the flag. The log and the database differ between the
    // rounds, so neither can see what the other left.
    for (bool fast : {false, true}) {
        std::filesystem::path log = here / (fast ? "fast.log" : "real-time.log");
        std::vector<std::string> argv{QV_SERVER_BINARY,
                                      "--listen",
                                      "127.0.0.1:" + std::to_string(freeLoopbackPort()),
                                      "--store",
                                      "sqlite:" + (here / (fast ? "fast.db" : "real.db")).string(),
                                      "--secret-file",
                                      (here / "secret").string(),
                                      "--verifiers",
                                      "0"};
        if (fast) argv.push_back("--allow-fast-games");
        ChildProcess server(argv, log);
        // Polls for about 5 s until the server says it is listening. The log may not exist at
        // first, and readFile then gives an empty string. Stopping it sooner could hit the process
        // before it handles SIGTERM, and the default action would end it by signal.
        for (int i = 0; i < 200 && readFile(log).find("listening on") == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        server.kill(SIGTERM);
        // 0 shows an orderly stop: a server ended by the signal itself would give -1.
        EXPECT_EQ(server.wait(), 0);
        const std::string said = readFile(log);
        EXPECT_NE(said.find("listening on"), std::string::npos) << said;
        // Comparing with fast checks both directions: the flag's name must be in the log when it
        // was given and must be absent when it was not.
        EXPECT_EQ(said.find("--allow-fast-games") != std::string::npos, fast) << said;
    }
}

// A store that would lose what the service answered for is refused at the start, with one
// line saying why.
TEST(ServerProgram, RefusesAStoreThatWouldLoseScores) {
    TempFolder here;
    std::ofstream(here / "secret") << std::string(32, 's');
    // Redis gets this as its working folder and its log is opened inside it, so it has to exist
    // before the server is started.
    std::filesystem::create_directories(here / "redis");
    // The 64 MB limit with allkeys-lru lets Redis drop any key when memory runs short, which is
    // the setting the first case expects to be refused.
    RedisServer evicting(here / "redis",
                         {"--maxmemory", "64mb", "--maxmemory-policy", "allkeys-lru"});
    std::string board = "sqlite:" + (here / "board.db").string();
    // Kept in a variable because the port is needed twice, for the command line and for the wait
    // below.
    const int firstPort = freeLoopbackPort();
    // Must stay alive until the cases are done: it is the server that holds the SQLite file when
    // the second case tries to open it. It is killed when the test's scope ends.
    ChildProcess first(
        {QV_SERVER_BINARY, "--store", board, "--secret-file", (here / "secret").string(),
         "--listen", "127.0.0.1:" + std::to_string(firstPort), "--verifiers", "1"},
        here / "first.log");
    // An assertion, because the case of a second server on one file means nothing unless the first
    // is up. Its log is printed to show why it did not start.
    ASSERT_TRUE(waitForPort(firstPort)) << readFile(here / "first.log");
    struct Case {
        const char* what;
        std::string store;
        const char* says;
    } cases[] = {
        {"a Redis that evicts keys", evicting.url(), "maxmemory-policy is allkeys-lru"},
        {"a second server on one SQLite file", board, "is in use by another server"},
        {"Sentinels without the primary's name", "redis-sentinel://127.0.0.1:26379",
         "needs the primary's name"},
        {"a Sentinel with a bad port", "redis-sentinel://127.0.0.1:26379,127.0.0.1:x/board",
         "bad port \"x\""},
    };
    int n = 0;
    for (const Case& c : cases) {
        std::filesystem::path log = here / ("log" + std::to_string(n++));
        // Port 0 cannot collide with the first server's port, so a refusal points to the store and
        // not to a busy address.
        ChildProcess server({QV_SERVER_BINARY, "--store", c.store, "--secret-file",
                             (here / "secret").string(), "--listen", "127.0.0.1:0"},
                            log);
        EXPECT_EQ(server.wait(), 2) << c.what;
        std::string text = readFile(log);
        EXPECT_NE(text.find(c.says), std::string::npos) << c.what << ": " << text;
        // Exactly one newline in the whole log means the reason is the only thing printed, with no
        // startup lines before it and no second error after it.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << c.what << ": " << text;
    }
}

}  // namespace
}  // namespace qv::test
