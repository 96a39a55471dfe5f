// What verifying a five-minute game costs (an autoplay game of 324 s from boot to game over),
// side by side in one run:
//   - a plain headless replay of the recording, as `quorvane --headless --replay` plays it;
//   - the verification call the service makes (read, judge, play on an engine of its own);
//   - the verifier pool over a SQLite store on /dev/shm, verified submissions a second, next to
//     what the same threads could replay (threads ÷ CPU per replay).
// CPU times are the calling thread's (the pool's are the whole process's).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/session.hpp"
#include "ranking/sqlite_store.hpp"
#include "ranking/verify_recording.hpp"
#include "server/verifier_pool.hpp"

namespace {

namespace fs = std::filesystem;

struct RecordedGame {
    fs::path file;
    std::string text, deviceId;
    std::int64_t value = 0;
};

// A folder of this process's own (several may run side by side), in memory where there is one.
fs::path scratch() {
    fs::path shm = "/dev/shm";
    return (fs::is_directory(shm) ? shm : fs::temp_directory_path()) /
           ("qv-verify-bench-" + std::to_string(::getpid()));
}

// One autoplay game from a fresh install, seed 1, to its game over.
const RecordedGame& fiveMinuteGame() {
    static RecordedGame game = [] {
        RecordedGame g;
        fs::remove_all(scratch());
        qv::RunOptions o;
        o.headless = true;
        o.autoplay = true;
        o.seed = 1;
        o.online = false;
        o.dataDir = scratch() / "install";
        o.until = "game_over";
        auto created = qv::Session::create(o, {}, false);
        auto& session = *std::get<std::unique_ptr<qv::Session>>(created);
        while (session.step()) {
        }
        session.finish();
        g.value = session.gameResults().back().seconds;
        g.file = *o.dataDir / "replays" / "last.qvreplay";
        std::ifstream in(g.file);
        std::stringstream s;
        s << in.rdbuf();
        g.text = s.str();
        auto parsed = qv::parseRecording(g.text, "bench");
        g.deviceId = std::get<qv::Recording>(parsed).deviceId;
        return g;
    }();
    return game;
}

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double processCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void BM_PlainHeadlessReplay(benchmark::State& state) {
    const RecordedGame& g = fiveMinuteGame();
    double cpu = 0;
    std::uint64_t steps = 0;
    for (auto _ : state) {
        double before = threadCpuSeconds();
        qv::RunOptions o;
        o.headless = true;
        o.replay = g.file;
        auto created = qv::Session::create(o, {}, false);
        auto& session = *std::get<std::unique_ptr<qv::Session>>(created);
        while (session.step()) {
        }
        steps = session.engine().frame();
        created = 0;  // the session ends inside the measured time, as a process's would
        cpu += threadCpuSeconds() - before;
    }
    state.counters["cpu_ms"] = 1000.0 * cpu / double(state.iterations());
    state.counters["steps"] = double(steps);
}
BENCHMARK(BM_PlainHeadlessReplay)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_VerifyRecording(benchmark::State& state) {
    const RecordedGame& g = fiveMinuteGame();
    double cpu = 0;
    bool verified = false;
    for (auto _ : state) {
        double before = threadCpuSeconds();
        verified = qv::ranking::verifyRecording(g.text, {g.deviceId, g.value}, {}).verified;
        cpu += threadCpuSeconds() - before;
    }
    state.counters["cpu_ms"] = 1000.0 * cpu / double(state.iterations());
    state.SetLabel(std::string(verified ? "verified" : "REFUSED") + " at " +
                   std::to_string(g.value) + " s");
}
BENCHMARK(BM_VerifyRecording)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// `threads` verifiers over a queue of 40 submissions a thread: wall time until every verdict
// is written.
void BM_VerifierPool(benchmark::State& state) {
    const RecordedGame& g = fiveMinuteGame();
    const int threads = int(state.range(0));
    const int submissions = 40 * threads;
    double cpu = 0, wall = 0;
    int rejected = 0;
    for (auto _ : state) {
        fs::path file = scratch() / "board.db";
        fs::remove(file);
        fs::remove(fs::path(file).concat("-wal"));
        fs::remove(fs::path(file).concat("-shm"));
        std::string error;
        auto store = qv::ranking::SqliteStore::open(file, error);
        std::string player = store->localPlayer(g.deviceId).playerId;
        std::vector<std::string> ids;
        for (int i = 0; i < submissions; ++i)
            ids.push_back(store->enqueue(player, "High Score", g.value, g.text));
        double cpuBefore = processCpuSeconds();
        auto started = std::chrono::steady_clock::now();
        qv::server::VerifierPool pool(*store, threads, {}, nullptr);
        // Done when the last submission (they are taken oldest first) and then all have verdicts.
        for (const std::string& id : ids)
            while (store->submission(id)->status == "queued")
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        cpu += processCpuSeconds() - cpuBefore;
        for (const std::string& id : ids)
            if (store->submission(id)->status == "rejected") ++rejected;
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        pool.stop();
    }
    const double n = double(submissions) * double(state.iterations());
    const double cpuPerReplay = cpu / n;
    state.counters["verified_per_s"] = n / wall;
    state.counters["cpu_ms_per_verification"] = 1000.0 * cpuPerReplay;
    // What the same threads could replay if each kept one core busy with replays alone.
    state.counters["threads_over_cpu_per_s"] = double(threads) / cpuPerReplay;
    state.counters["rejected"] = rejected;
}
BENCHMARK(BM_VerifierPool)
    ->Arg(1)
    ->Arg(int(std::max(1u, std::thread::hardware_concurrency())))
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(scratch(), ec);
    return 0;
}
