// How long the window takes to come up: from exec to the end of a run that presents one frame
// and quits (`quorvane --frames 1`), next to a bare SDL program that opens a window, presents
// one cleared frame and quits. The teardown of both is included, so the figure is an upper
// bound of exec to the first presented frame. Run it under
// `xvfb-run -a -s "-screen 0 1920x1080x24"`; each iteration is one process.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Wall seconds from fork to the child's exit; negative when it failed.
double runOnce(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child == 0) {
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return -1;
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

void measure(benchmark::State& state, const std::vector<std::string>& argv) {
    for (auto _ : state) {
        double s = runOnce(argv);
        if (s < 0) {
            state.SkipWithError("the program failed (no display? run under xvfb-run)");
            return;
        }
        state.SetIterationTime(s);
    }
}

void BareWindowFirstFrame(benchmark::State& state) {
    measure(state, {QV_BARE_WINDOW});
}

void GameWindowFirstFrame(benchmark::State& state) {
    // A data folder of its own, made once: the first run of all fills the cache.
    static const std::string data =
        (std::filesystem::temp_directory_path() / ("quorvane-startup-" + std::to_string(getpid())))
            .string();
    measure(state, {QV_GAME, "--frames", "1", "--data-dir", data});
}

BENCHMARK(BareWindowFirstFrame)
    ->Iterations(15)
    ->Repetitions(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(GameWindowFirstFrame)
    ->Iterations(15)
    ->Repetitions(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
