// The cost of verifying a game of a little over five minutes (an autoplay game of 324 s from
// boot to game over): played again in this process, and as the server does it, in a fresh
// child process (CPU time of the child included).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "server/replay_check.hpp"
#include "server/verifier_process.hpp"

// POSIX leaves this declaration to the program; it is handed on so the spawned game inherits the
// environment.
extern char** environ;

namespace {

// Plays the game once with a fixed seed and keeps the text, so both benchmarks verify the same
// recording. The folder is removed first, so a recording left by an earlier run cannot be read
// instead.
std::string fiveMinuteRecording() {
    static std::string text;
    if (!text.empty()) return text;
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "qv-verify-bench";
    std::filesystem::remove_all(dir);
    // Named strings, because argv holds pointers into them that must stay valid through the spawn.
    std::string seed = "1", dataDir = dir.string();
    char* argv[] = {const_cast<char*>(QV_GAME_BINARY),
                    const_cast<char*>("--headless"),
                    const_cast<char*>("--autoplay"),
                    const_cast<char*>("--seed"),
                    seed.data(),
                    const_cast<char*>("--data-dir"),
                    dataDir.data(),
                    const_cast<char*>("--until"),
                    const_cast<char*>("game_over"),
                    const_cast<char*>("--offline"),
                    nullptr};
    pid_t pid;
    posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ);
    int status;
    // The recording is read only after the game has ended. Waiting also adds the game's CPU time
    // to the children's total.
    waitpid(pid, &status, 0);
    std::ifstream in(dir / "replays" / "last.qvreplay");
    std::stringstream s;
    s << in.rdbuf();
    text = s.str();
    return text;
}

// User plus system time of the children already waited for, as a running total: 3 s and 250000 us
// give 3.25. Callers take the difference of two readings.
double childCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void BM_ReplayInProcess(benchmark::State& state) {
    std::istringstream text(fiveMinuteRecording());
    // Parsed outside the loop, so only the replay is timed.
    auto r = std::get<qv::Recording>(qv::readRecording(text, "bench"));
    std::string clock;
    for (auto _ : state) {
        auto outcome = qv::server::replayInThisProcess(r);
        clock = outcome.lastClock;
        state.counters["steps"] = double(outcome.steps);
    }
    state.SetLabel("clock " + clock);
}
BENCHMARK(BM_ReplayInProcess)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ReplayInChildProcess(benchmark::State& state) {
    std::string recording = fiveMinuteRecording();
    // Read after the recording is made; otherwise playing the game would count as verification.
    double cpuBefore = childCpuSeconds();
    std::string clock;
    for (auto _ : state)
        clock = qv::server::replayInChild(QV_SERVER_BINARY, recording, 20000).lastClock;
    double cpu = childCpuSeconds() - cpuBefore;
    state.counters["child_cpu_ms_per_game"] = 1000.0 * cpu / double(state.iterations());
    state.SetLabel("clock " + clock);
}
// The work happens in the child, so wall time, not this process's own CPU time, decides how many
// iterations fill the two seconds.
BENCHMARK(BM_ReplayInChildProcess)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
