// A Redis primary fails over to its replica under a steady stream of sign-ins and submissions,
// with the replication link stalled just before the primary dies: nothing the store, or the
// quorvane-server program beside it, answered as done is lost, and both follow the Sentinels
// to the new primary by themselves.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <hiredis/hiredis.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include "platform/services/temp_folder.hpp"
#include "server/server_fixtures.hpp"
#include "server/server_process.hpp"
#include "server/store_url.hpp"

namespace qv::test {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// One command to a Redis or a Sentinel on the loopback address; its reply's text, or the
// elements of an array reply joined by spaces; empty when nothing answers.
std::string ask(int port, const std::vector<std::string>& args) {
    timeval timeout{0, 300000};
    redisContext* c = redisConnectWithTimeout("127.0.0.1", port, timeout);
    if (!c || c->err) {
        if (c) redisFree(c);
        return {};
    }
    redisSetTimeout(c, timeout);
    std::vector<const char*> argv;
    std::vector<std::size_t> lengths;
    for (const std::string& a : args) argv.push_back(a.data()), lengths.push_back(a.size());
    auto* r = static_cast<redisReply*>(
        redisCommandArgv(c, int(args.size()), argv.data(), lengths.data()));
    std::string text;
    if (r && (r->type == REDIS_REPLY_STRING || r->type == REDIS_REPLY_STATUS))
        text.assign(r->str, r->len);
    if (r && r->type == REDIS_REPLY_INTEGER) text = std::to_string(r->integer);
    if (r && r->type == REDIS_REPLY_ARRAY)
        for (std::size_t i = 0; i < r->elements; ++i)
            if (r->element[i]->type == REDIS_REPLY_STRING)
                text += (i ? " " : "") + std::string(r->element[i]->str, r->element[i]->len);
    if (r) freeReplyObject(r);
    redisFree(c);
    return text;
}

// Polls `holds` every 50 ms for at most `limit`.
template <typename Condition>
bool within(std::chrono::milliseconds limit, Condition holds) {
    auto until = Clock::now() + limit;
    while (Clock::now() < until) {
        if (holds()) return true;
        std::this_thread::sleep_for(50ms);
    }
    return holds();
}

// redis-server in Sentinel mode, watching the primary "board" with a quorum of 2; a second
// without word from a Redis counts as down, so a fail-over takes a few seconds.
class Sentinel {
  public:
    Sentinel(const std::filesystem::path& folder, int primaryPort) : port_(freeLoopbackPort()) {
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "sentinel.conf")
            << "port " << port_ << "\nbind 127.0.0.1\ndir " << folder.string()
            << "\nsentinel monitor board 127.0.0.1 " << primaryPort
            << " 2\nsentinel down-after-milliseconds board 1000\n"
               "sentinel failover-timeout board 10000\n";
        process_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{"/usr/bin/redis-server", (folder / "sentinel.conf").string(),
                                     "--sentinel"},
            folder / "sentinel.log");
        if (!waitForPort(port_)) throw std::runtime_error("redis-sentinel did not start");
    }
    int port() const { return port_; }
    // The port of the primary this Sentinel names now.
    int primaryPort() const {
        std::string answer = ask(port_, {"SENTINEL", "get-master-addr-by-name", "board"});
        auto space = answer.find(' ');
        return space == std::string::npos ? 0 : std::atoi(answer.c_str() + space + 1);
    }
    // Whether it knows the replica and both other Sentinels: only then can it vote.
    bool seesEveryone() const {
        std::string master = ask(port_, {"SENTINEL", "master", "board"});
        auto field = [&](const std::string& name) {
            auto at = master.find(name + " ");
            return at == std::string::npos ? -1 : std::atoi(master.c_str() + at + name.size() + 1);
        };
        return field("num-slaves") >= 1 && field("num-other-sentinels") >= 2;
    }

  private:
    int port_;
    std::unique_ptr<ChildProcess> process_;
};

// The replica's link to the primary, through a relay on a loopback port of its own. Stalled, it
// forwards nothing, and what it holds back is gone when it is cut: as a network partition would
// leave it, the replica never sees those writes.
class LinkRelay {
  public:
    explicit LinkRelay(int targetPort) : target_(targetPort) {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int on = 1;
        setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a = loopback(0);
        bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(listener_, 8);
        socklen_t length = sizeof a;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &length);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { run(); });
    }
    ~LinkRelay() {
        stop_ = true;
        thread_.join();
        cutLinks();
        close(listener_);
    }
    int port() const { return port_; }
    void stall(bool on) { stalled_ = on; }
    // Drops every link and whatever it still held.
    void cut() { cut_ = true; }

  private:
    static sockaddr_in loopback(int port) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(std::uint16_t(port));
        return a;
    }
    void cutLinks() {
        for (auto [from, to] : links_) close(from), close(to);
        links_.clear();
    }
    void run() {
        char buffer[65536];
        while (!stop_) {
            if (cut_.exchange(false)) cutLinks();
            std::vector<pollfd> watched{{listener_, POLLIN, 0}};
            if (!stalled_)
                for (auto [from, to] : links_)
                    watched.push_back({from, POLLIN, 0}), watched.push_back({to, POLLIN, 0});
            if (poll(watched.data(), watched.size(), 20) <= 0) continue;
            if (watched[0].revents & POLLIN) {
                int from = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                int to = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
                sockaddr_in a = loopback(target_);
                if (from >= 0 && connect(to, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
                    links_.emplace_back(from, to);
                } else {
                    if (from >= 0) close(from);
                    close(to);
                }
            }
            bool broken = false;
            for (std::size_t i = 1; i < watched.size(); ++i) {
                if (!(watched[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                const auto& link = links_[(i - 1) / 2];
                int other = watched[i].fd == link.first ? link.second : link.first;
                ssize_t n = read(watched[i].fd, buffer, sizeof buffer);
                if (n <= 0 || write(other, buffer, std::size_t(n)) != n) broken = true;
            }
            // A link with an end gone ends whole; the replica connects again by itself.
            if (broken) cutLinks();
        }
    }
    int target_, listener_ = -1, port_ = 0;
    std::vector<std::pair<int, int>> links_;
    std::atomic<bool> stop_{false}, stalled_{false}, cut_{false};
    std::thread thread_;
};

// What the store answered as done: players signed in, and submissions queued.
struct Answered {
    std::mutex mutex;
    std::vector<std::string> players;
    std::map<std::string, std::int64_t> queued;  // player id to value
    int refused = 0;                             // attempts that got StoreUnavailable
    int heldBack = 0;                            // of them, writes no replica took in time
    Clock::time_point lastQueuedAt{};
};

TEST(RedisFailover, NothingAnsweredIsLostAndWritesFollowTheNewPrimary) {
    TempFolder here;
    std::filesystem::create_directories(here / "primary");
    std::filesystem::create_directories(here / "replica");
    RedisServer primary(here / "primary");
    LinkRelay link(primary.port());
    RedisServer replica(here / "replica",
                        {"--replicaof", "127.0.0.1", std::to_string(link.port())});
    ASSERT_TRUE(within(10s, [&] {
        return ask(replica.port(), {"INFO", "replication"}).find("master_link_status:up") !=
               std::string::npos;
    }));
    std::vector<std::unique_ptr<Sentinel>> sentinels;
    std::string url = "redis-sentinel://";
    for (int i = 0; i < 3; ++i) {
        sentinels.push_back(
            std::make_unique<Sentinel>(here / ("sentinel" + std::to_string(i)), primary.port()));
        url += (i ? ",127.0.0.1:" : "127.0.0.1:") + std::to_string(sentinels.back()->port());
    }
    url += "/board";
    // Sentinels find the replica and each other through the primary, every second or two.
    ASSERT_TRUE(within(20s, [&] {
        for (auto& s : sentinels)
            if (!s->seesEveryone()) return false;
        return true;
    }));

    std::mutex logMutex;
    std::vector<std::string> logged;
    server::StoreOptions options;
    options.reclaimAfterMs = 500;
    std::atomic<int> failovers{0};
    options.failedOver = [&] { ++failovers; };
    options.log = [&](const std::string& line) {
        std::lock_guard lock(logMutex);
        logged.push_back(line);
    };
    auto opened = server::openStore(url, options);
    ASSERT_EQ(opened.index(), 0u) << std::get<1>(opened);
    std::unique_ptr<ranking::Store> store = std::get<0>(std::move(opened));
    ASSERT_TRUE(store->takesWrites());

    // The real program on the same Sentinels, with games played from its tickets before
    // anything fails (its own verifiers stay off: the verifier below passes what it queues).
    ServerProcess service(here.path(), url, 0);
    ASSERT_TRUE(within(5s, [&] { return service.status("/health") == 200; }));
    std::vector<ServerProcess::Played> games;
    for (int i = 0; i < 8; ++i)
        games.push_back(service.play(here.path(), "game-" + std::to_string(i)));
    auto playerOf = [](const std::string& token) { return token.substr(0, token.find('.')); };

    // Installs sign in and submit, one every 10 ms; one the store refuses tries again at the
    // next tick, as the game's outbox does.
    Answered answered;
    std::atomic<bool> stop{false};
    std::thread installs([&] {
        int install = 0;
        std::string player;
        while (!stop) {
            std::this_thread::sleep_for(10ms);
            try {
                if (player.empty()) {
                    player = store->signIn("secret-" + std::to_string(install), "").playerId;
                    std::lock_guard lock(answered.mutex);
                    answered.players.push_back(player);
                }
                ranking::NewSubmission s;
                s.playerId = player;
                s.statistic = "High Score";
                s.value = 1 + install % 1000;
                s.recording = "recording " + std::to_string(install);
                auto done = store->submit(s);
                std::lock_guard lock(answered.mutex);
                if (done.outcome == ranking::Submitted::Outcome::Queued) {
                    answered.queued[player] = s.value;
                    answered.lastQueuedAt = Clock::now();
                }
                ++install;
                player.clear();
            } catch (const ranking::StoreUnavailable& e) {
                std::lock_guard lock(answered.mutex);
                ++answered.refused;
                if (std::strstr(e.what(), "replicas") != nullptr) ++answered.heldBack;
            }
        }
    });
    // A verifier that passes every submission, as the pool would after re-playing it.
    std::thread verifier([&] {
        int round = 0;
        while (!stop) {
            try {
                std::optional<ranking::VerifyJob> job =
                    ++round % 10 == 0 ? store->reclaim("verifier") : store->claim("verifier", 100);
                if (job) store->finish(*job, true, "");
            } catch (const ranking::StoreUnavailable&) {
                std::this_thread::sleep_for(50ms);
            }
        }
    });

    // Through the service meanwhile: a sign-in every 20 ms, and one of the games every 300 ms
    // until each is answered 202 (a 409 after a refused attempt is not counted as answered).
    std::map<std::string, std::string> signedIn;   // install name to its player
    std::map<std::string, std::int64_t> accepted;  // player to the value answered 202
    std::atomic<std::int64_t> lastSignInMs{0};
    std::thread web([&] {
        std::size_t next = 0;
        for (int tick = 1; !stop; ++tick) {
            std::this_thread::sleep_for(20ms);
            const std::string name = "web-" + std::to_string(tick);
            const std::string token = service.signIn(name);
            if (!token.empty()) {
                signedIn[name] = playerOf(token);
                lastSignInMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                   Clock::now().time_since_epoch())
                                   .count();
            }
            if (tick % 15 != 0 || next == games.size()) continue;
            const int status = service.submit(games[next]);
            if (status == 202)
                accepted[playerOf(games[next].token)] = std::stoll(games[next].game.clock);
            if (status != 503) ++next;
        }
    });

    std::this_thread::sleep_for(1500ms);
    // The replication link stalls for two seconds (each write waits one for it), then the
    // primary dies, and what the link held back with it.
    link.stall(true);
    std::this_thread::sleep_for(2000ms);
    primary.killHard();
    link.cut();
    link.stall(false);
    const bool promoted = within(30s, [&] {
        for (auto& s : sentinels)
            if (s->primaryPort() == replica.port()) return true;
        return false;
    });
    const auto promotedAt = Clock::now();
    EXPECT_TRUE(promoted) << "no Sentinel promoted the replica";
    EXPECT_TRUE(within(5s, [&] {
        std::lock_guard lock(answered.mutex);
        return answered.lastQueuedAt > promotedAt;
    })) << "no write taken within 5 s of the promotion";
    EXPECT_TRUE(within(5s, [&] {
        return lastSignInMs >
               std::chrono::duration_cast<std::chrono::milliseconds>(promotedAt.time_since_epoch())
                   .count();
    })) << "the service signed no one in within 5 s of the promotion";
    // The old primary comes back and is turned into a replica of the new one.
    primary.start();
    std::this_thread::sleep_for(2s);
    stop = true;
    installs.join();
    web.join();
    verifier.join();

    // Whatever is still queued is verified now.
    std::map<std::string, std::int64_t> queued;
    {
        std::lock_guard lock(answered.mutex);
        queued = answered.queued;
    }
    EXPECT_GT(answered.heldBack, 0) << "the stalled replica never held a write back";
    auto onBoard = [&](const std::pair<const std::string, std::int64_t>& q) {
        return store->best("High Score", q.first) == std::optional<std::int64_t>(q.second);
    };
    EXPECT_TRUE(within(20s, [&] {
        try {
            while (auto job = store->claim("verifier", 1)) store->finish(*job, true, "");
            while (auto job = store->reclaim("verifier")) store->finish(*job, true, "");
            for (const auto& q : queued)
                if (!onBoard(q)) return false;
            return true;
        } catch (const ranking::StoreUnavailable&) {
            return false;
        }
    }));
    std::printf(
        "%zu submissions queued, %zu players signed in, %d attempts refused (%d held "
        "back for a replica)\n",
        queued.size(), answered.players.size(), answered.refused, answered.heldBack);
    int lost = 0;
    for (const auto& q : queued) lost += !onBoard(q);
    EXPECT_EQ(lost, 0) << "of " << queued.size() << " queued submissions";
    int forgotten = 0;
    for (const std::string& p : answered.players) forgotten += !store->player(p);
    EXPECT_EQ(forgotten, 0) << "of " << answered.players.size() << " signed-in players";
    EXPECT_TRUE(within(10s, [&] { return store->takesWrites(); }));
    // One move of the primary; the many connections made again to the same one are none. The
    // old primary, back as a primary for a moment before the Sentinels turn it, may be met once.
    std::printf("%d fail-overs counted\n", failovers.load());
    EXPECT_GE(failovers.load(), 1) << "the fail-over was not counted";
    EXPECT_LE(failovers.load(), 3) << "connections made again were counted as fail-overs";

    // What the service answered holds too: every install it signed in is still its player, and
    // every game it answered 202 is on its board.
    EXPECT_EQ(service.status("/health"), 200);
    int changedPlayer = 0;
    for (const auto& [name, player] : signedIn)
        changedPlayer += playerOf(service.signIn(name)) != player;
    EXPECT_EQ(changedPlayer, 0) << "of " << signedIn.size() << " sign-ins answered 200";
    std::printf("the service: %zu sign-ins answered 200, %zu of %zu games answered 202\n",
                signedIn.size(), accepted.size(), games.size());
    EXPECT_FALSE(accepted.empty());
    auto board = service.board();
    for (const auto& [player, value] : accepted)
        EXPECT_EQ(board.count(player) ? board[player] : -1, value) << player;

    // The outage is in the log with its cause, not once per refused write.
    std::lock_guard lock(logMutex);
    for (const std::string& line : logged) std::printf("log: %s\n", line.c_str());
    EXPECT_FALSE(logged.empty());
    EXPECT_LT(int(logged.size()), answered.refused);
}

}  // namespace
}  // namespace qv::test
