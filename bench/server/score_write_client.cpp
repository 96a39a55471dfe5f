// A bounded load client for score writes against a quorvane-server on loopback: signs in N
// installs, asks the service for a ticket for each, and submits one game for each, played from
// its ticket; reports writes a second with the latency of the answers, and with --wait-verified
// also how long until every score was verified and on the board. With --game PROGRAM each
// install's game is a real autoplay game, played by PROGRAM (the game) from its ticket's seed
// before the clock starts; without it, a recording of one game's header alone, which the
// service queues (its verifiers would refuse it), a far smaller body. The server must
// run with --allow-fast-games: the games are played faster than real time. Bounded in count
// (--players) and time (--timeout).
#include <httplib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using nlohmann::json;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

struct Options {
    int port = 8080;
    std::string game;  // the game's program, to play a real game from each ticket
    int players = 1000;
    int concurrency = 16;
    // Shifts the range of install ids: 1000 players with an offset of 1000 use ids 1000 to 1999,
    // none of which a run with offset 0 touched.
    long offset = 0;
    bool waitVerified = false;
    int timeoutSeconds = 120;
};

// The install's secret: 64 hexadecimal digits made from its number, enough for a bench.
std::string secretOf(long n) {
    char id[72];
    std::snprintf(id, sizeof id, "%032lx%032lx", n, n);
    return id;
}

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Game {
    std::string recording;
    long value = 0;
};

// A game played by the game's program from the ticket's seed, its recording naming the ticket
// as the game's own recording of a ticketed game does.
Game playFromTicket(const Options& o, const std::string& ticket, const fs::path& folder) {
    std::string seed = ticket.substr(34, ticket.find('.', 34) - 34);
    fs::path record = folder / "game.qvreplay", trace = folder / "game.jsonl";
    pid_t pid = fork();
    if (pid == 0) {
        std::freopen("/dev/null", "w", stderr);
        execl(o.game.c_str(), o.game.c_str(), "--headless", "--autoplay", "--scene", "game",
              "--seed", seed.c_str(), "--until", "game_over", "--offline", "--record",
              record.c_str(), "--trace", trace.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    Game g;
    g.recording = readFile(record);
    std::size_t afterFps = g.recording.find('\n', g.recording.find("\nfps ") + 1) + 1;
    g.recording.insert(afterFps, "ticket " + ticket + "\n");
    std::string lines = readFile(trace);
    const std::string over = "\"event\":\"game_over\",\"clock\":\"";
    std::size_t at = lines.find(over);
    if (at != std::string::npos) g.value = std::stol(lines.substr(at + over.size()));
    return g;
}

// One game's header alone, 600 steps long: what the service checks at once, and queues.
Game headerOnly(const std::string& ticket) {
    std::string seed = ticket.substr(34, ticket.find('.', 34) - 34);
    return {"quorvane-replay 2\nseed " + seed + "\nscreen 1920 1080\nfps 60\nscene game\nticket " +
                ticket + "\nframes 600\n",
            5};
}

// Takes the values by copy, so sorting leaves the caller's order alone. The rank is cut to a whole
// index: 1000 values at 0.5 give index 500, the 501st smallest. The minimum keeps p = 1 inside the
// vector.
double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p * double(v.size())))];
}

// Asks for a single entry because only the total is read; -1 stands for no answer or a status
// other than 200.
long boardTotal(int port) {
    httplib::Client c("127.0.0.1", port);
    auto r = c.Get("/v1/leaderboard?statistic=High%20Score&max=1");
    return r && r->status == 200 ? json::parse(r->body)["total"].get<long>() : -1;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    bool ok = true;
    for (int i = 1; i < argc && ok; ++i) {
        std::string a = argv[i];
        if (a == "--wait-verified") {
            o.waitVerified = true;
            continue;
        }
        if (i + 1 >= argc) {
            ok = false;
            break;
        }
        std::string v = argv[++i];
        if (a == "--port")
            o.port = std::stoi(v);
        else if (a == "--game")
            o.game = v;
        else if (a == "--players")
            o.players = std::clamp(std::stoi(v), 1, 100000);
        else if (a == "--concurrency")
            o.concurrency = std::clamp(std::stoi(v), 1, 256);
        else if (a == "--offset")
            o.offset = std::stol(v);
        else if (a == "--timeout")
            o.timeoutSeconds = std::clamp(std::stoi(v), 1, 600);
        else
            ok = false;
    }
    if (!ok) {
        std::fprintf(stderr,
                     "usage: score_write_client --port P [--game PROGRAM] [--players N] "
                     "[--concurrency C] [--offset K] [--timeout S] [--wait-verified]\n");
        return 2;
    }
    auto deadline = Clock::now() + std::chrono::seconds(o.timeoutSeconds);
    const fs::path scratch =
        fs::temp_directory_path() / ("qv_score_writes_" + std::to_string(getpid()));

    std::vector<std::string> tokens(std::size_t(o.players));
    std::vector<Game> games(std::size_t(o.players));
    std::vector<std::string> tickets(std::size_t(o.players));
    std::vector<double> latencies(std::size_t(o.players), 0);
    std::vector<int> statuses(std::size_t(o.players), 0);
    auto parallel = [&](auto&& work) {
        std::atomic<int> next{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < o.concurrency; ++t)
            threads.emplace_back([&] {
                httplib::Client c("127.0.0.1", o.port);
                c.set_keep_alive(true);
                c.set_tcp_nodelay(true);
                for (int i; (i = next++) < o.players && Clock::now() < deadline;) work(c, i);
            });
        for (auto& t : threads) t.join();
    };
    // Sign-ins, tickets and the games themselves come before the clock starts.
    parallel([&](httplib::Client& c, int i) {
        const std::size_t n = std::size_t(i);
        auto in = c.Post("/v1/sign-in", json{{"install_secret", secretOf(o.offset + i)}}.dump(),
                         "application/json");
        if (!in || in->status != 200) return;
        tokens[n] = json::parse(in->body)["token"];
        auto t = c.Post("/v1/games", {{"Authorization", "Bearer " + tokens[n]}}, "{}",
                        "application/json");
        if (!t || t->status != 200) return;
        tickets[n] = json::parse(t->body)["ticket"];
        if (o.game.empty()) {
            games[n] = headerOnly(tickets[n]);
        } else {
            fs::path folder = scratch / std::to_string(i);
            fs::create_directories(folder);
            games[n] = playFromTicket(o, tickets[n], folder);
        }
    });
    fs::remove_all(scratch);
    long before = boardTotal(o.port);
    auto start = Clock::now();
    parallel([&](httplib::Client& c, int i) {
        const std::size_t n = std::size_t(i);
        json body{{"name", "High Score"},
                  {"value", games[n].value},
                  {"ticket", tickets[n]},
                  {"recording", games[n].recording}};
        std::string payload = body.dump();
        auto t0 = Clock::now();
        auto r = c.Post("/v1/statistics", {{"Authorization", "Bearer " + tokens[n]}}, payload,
                        "application/json");
        latencies[n] = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        statuses[n] = r ? r->status : 0;
    });
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    int queued = int(std::count(statuses.begin(), statuses.end(), 202));
    std::printf("submissions %d, queued %d, in %.3f s: %.0f writes/s, p50 %.2f ms, p99 %.2f ms\n",
                o.players, queued, seconds, o.players / seconds, percentile(latencies, 0.5),
                percentile(latencies, 0.99));
    if (o.waitVerified) {
        long total = before;
        while (Clock::now() < deadline && (total = boardTotal(o.port)) < before + queued)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        double all = std::chrono::duration<double>(Clock::now() - start).count();
        std::printf("verified and on the board: %ld of %d in %.3f s: %.1f verified writes/s\n",
                    total - before, queued, all, double(total - before) / all);
    }
    return 0;
}
