// A bounded load client for score writes against a quorvane-server on loopback: signs in N
// installs, submits one recorded game for each (the recording's device line rewritten to the
// install's id, which changes nothing in the game), and reports writes a second with the
// latency of the answers; with --wait-verified also how long until every score was verified
// and on the board. Bounded in count (--players) and time (--timeout).
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using nlohmann::json;
using Clock = std::chrono::steady_clock;

namespace {

struct Options {
    int port = 8080;
    std::string recording;
    long value = 0;
    int players = 1000;
    int concurrency = 16;
    long offset = 0;
    bool waitVerified = false;
    int timeoutSeconds = 120;
};

std::string customId(long n) {
    char id[40];
    std::snprintf(id, sizeof id, "%032lx", n);
    return id;
}

// The install's secret: its public id twice over, enough for a bench.
std::string secretOf(long n) {
    return customId(n) + customId(n);
}

std::string withDevice(const std::string& recording, const std::string& id) {
    std::istringstream in(recording);
    std::string line, out;
    while (std::getline(in, line))
        out += (line.rfind("device ", 0) == 0 ? "device " + id : line) + "\n";
    return out;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p * double(v.size())))];
}

long boardTotal(int port) {
    httplib::Client c("127.0.0.1", port);
    auto r = c.Get("/v1/leaderboard?statistic=High%20Score&max=1");
    return r && r->status == 200 ? json::parse(r->body)["total"].get<long>() : -1;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i + 1 < argc || (i < argc && !std::strcmp(argv[i], "--wait-verified")); ++i) {
        std::string a = argv[i];
        if (a == "--wait-verified") {
            o.waitVerified = true;
            continue;
        }
        std::string v = argv[++i];
        if (a == "--port")
            o.port = std::stoi(v);
        else if (a == "--recording")
            o.recording = v;
        else if (a == "--value")
            o.value = std::stol(v);
        else if (a == "--players")
            o.players = std::clamp(std::stoi(v), 1, 100000);
        else if (a == "--concurrency")
            o.concurrency = std::clamp(std::stoi(v), 1, 256);
        else if (a == "--offset")
            o.offset = std::stol(v);
        else if (a == "--timeout")
            o.timeoutSeconds = std::clamp(std::stoi(v), 1, 600);
        else {
            std::fprintf(stderr, "unknown flag %s\n", a.c_str());
            return 2;
        }
    }
    std::ifstream in(o.recording);
    if (!in) {
        std::fprintf(stderr,
                     "usage: score_write_client --port P --recording FILE --value V "
                     "[--players N] [--concurrency C] [--offset K] [--wait-verified]\n");
        return 2;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string recording = text.str();
    auto deadline = Clock::now() + std::chrono::seconds(o.timeoutSeconds);

    std::vector<std::string> tokens(std::size_t(o.players));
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
    parallel([&](httplib::Client& c, int i) {
        json signIn{{"install_secret", secretOf(o.offset + i)},
                    {"previous_id", customId(o.offset + i)}};
        auto r = c.Post("/v1/sign-in", signIn.dump(), "application/json");
        if (r && r->status == 200) tokens[std::size_t(i)] = json::parse(r->body)["token"];
    });
    long before = boardTotal(o.port);
    auto start = Clock::now();
    parallel([&](httplib::Client& c, int i) {
        json body{{"name", "High Score"},
                  {"value", o.value},
                  {"recording", withDevice(recording, customId(o.offset + i))}};
        std::string payload = body.dump();
        auto t0 = Clock::now();
        auto r = c.Post("/v1/statistics", {{"Authorization", "Bearer " + tokens[std::size_t(i)]}},
                        payload, "application/json");
        latencies[std::size_t(i)] =
            std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        statuses[std::size_t(i)] = r ? r->status : 0;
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
