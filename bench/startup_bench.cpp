// How long the window takes to come up: from exec to the line "window: first frame on screen"
// on stderr, which the game writes right after presenting its first frame, next to a bare SDL
// program that opens a window, presents one cleared frame and writes the same line. Run it
// under `xvfb-run -a -s "-screen 0 1920x1080x24"`; each iteration is one process, which then
// runs to its end (`--frames 2` for the game) before the next. The game's data folder is made
// by the first start, as a player's is: the others start as every start after the first.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Wall seconds from fork to the line on the child's stderr; negative when it never came or
// the child failed.
double runOnce(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    int fds[2];
    if (pipe(fds) != 0) return -1;
    auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child == 0) {
        dup2(fds[1], 2);
        close(fds[0]);
        close(fds[1]);
        execv(args[0], args.data());
        _exit(127);
    }
    close(fds[1]);
    double seconds = -1;
    std::string seen;
    char buffer[4096];
    for (;;) {
        ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        seen.append(buffer, std::size_t(n));
        if (seconds < 0 && seen.find("window: first frame on screen") != std::string::npos)
            seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    close(fds[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return -1;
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

// At the game's own first size (its default screen, 1920 x 1080): a frame of that size costs
// more to clear and present than the bare window's default 1280 x 720.
void BareWindowFirstFrame(benchmark::State& state) {
    measure(state, {QV_BARE_WINDOW, "1920", "1080"});
}

// The game measured: this build's, or another build's given with --game=PATH (a build before a
// change, measured in the same minutes).
std::string gameProgram = QV_GAME;

// A data folder of its own, made once: the first run of all fills the cache.
std::vector<std::string> gameArgs() {
    static const std::string data =
        (std::filesystem::temp_directory_path() / ("quorvane-startup-" + std::to_string(getpid())))
            .string();
    return {gameProgram, "--frames", "2", "--data-dir", data};
}

void GameWindowFirstFrame(benchmark::State& state) {
    measure(state, gameArgs());
}

// The game and the bare window in turn, one start of each per iteration, so both see the same
// moments of a busy machine: `game_over_bare` is the game's time over the bare window's in the
// same iterations (the time shown is the game's).
void GameThenBareInTurn(benchmark::State& state) {
    const std::vector<std::string> bare = {QV_BARE_WINDOW, "1920", "1080"};
    double gameSeconds = 0, bareSeconds = 0;
    for (auto _ : state) {
        double g = runOnce(gameArgs());
        double b = runOnce(bare);
        if (g < 0 || b < 0) {
            state.SkipWithError("the program failed (no display? run under xvfb-run)");
            return;
        }
        gameSeconds += g;
        bareSeconds += b;
        state.SetIterationTime(g);
    }
    if (bareSeconds > 0) {
        state.counters["game_over_bare"] = gameSeconds / bareSeconds;
        state.counters["bare_ms"] = 1000 * bareSeconds / double(state.iterations());
    }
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
BENCHMARK(GameThenBareInTurn)
    ->Iterations(15)
    ->Repetitions(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        std::string_view a = argv[i];
        if (a.starts_with("--game="))
            gameProgram = std::string(a.substr(7));
        else
            args.push_back(argv[i]);
    }
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
