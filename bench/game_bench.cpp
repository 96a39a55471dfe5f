// Ten minutes of simulated autoplay in the game scene, headless at 60 steps a second, with a
// new game whenever one ends: wall time, how much faster than real time, heap allocations per
// step during play (after the scene has started), and the peak memory of the run.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/session.hpp"
#include "platform/scene.hpp"
#include "support/allocation_counter.hpp"

namespace qv {
namespace {

void BM_TenMinutesOfAutoplay(benchmark::State& state) {
    for (auto _ : state) {
        RunOptions o;
        o.headless = true;
        o.scene = "game";
        o.autoplay = true;
        o.seed = std::uint64_t(state.range(0));
        o.seconds = 600;
        auto created = Session::create(o, {}, false);
        auto& session = *std::get<std::unique_ptr<Session>>(created);
        Engine& engine = session.engine();

        std::size_t playSteps = 0, playAllocs = 0, games = 0;
        double overAt = -1;
        ObjectHandle dotHandle;
        auto start = std::chrono::steady_clock::now();
        for (;;) {
            std::size_t before = std::size_t(allocationCount());
            const Scene* sceneBefore = engine.scene();
            if (!session.step()) break;
            std::size_t allocs = std::size_t(allocationCount()) - before;
            const Scene* scene = engine.scene();
            // A scene's building step leaves its clock one step in.
            if (scene && scene->name() == "game" && engine.sceneTime() < 1.5 / 60.0) ++games;
            // Play: a game scene that was already there before this step and has run a second.
            bool play = scene && scene == sceneBefore && scene->name() == "game" &&
                        engine.sceneTime() > 1.0;
            if (play) {
                ++playSteps;
                playAllocs += allocs;
                if (allocs && std::getenv("QV_BENCH_WHERE"))
                    std::fprintf(stderr, "allocs %zu at scene time %.3f\n", allocs,
                                 engine.sceneTime());
            }
            // The autopilot presses play on the home screen; should the game stay put after
            // its end (no home scene in this build), start the next game by hand.
            if (scene && scene->name() == "game") {
                // Looked up once a scene (the handle reads empty once its scene is gone), so
                // the benchmark adds no search of its own to each step.
                GameObject* dot = dotHandle.get();
                if (!dot) {
                    dot = scene->findWithTag("centerdot");
                    if (dot) dotHandle = dot->handle();
                }
                if (dot && !dot->sprite()->enabled()) {
                    if (overAt < 0) overAt = engine.sceneTime();
                    if (engine.sceneTime() - overAt > 2.0) engine.loadScene("game");
                } else {
                    overAt = -1;
                }
            }
        }
        double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        session.finish();
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        state.SetIterationTime(wall);
        state.counters["wall_s"] = wall;
        state.counters["x_real_time"] = 600.0 / wall;
        state.counters["games"] = double(games);
        state.counters["play_steps"] = double(playSteps);
        state.counters["allocs_per_play_step"] = double(playAllocs) / double(playSteps);
        state.counters["peak_rss_MiB"] = double(usage.ru_maxrss) / 1024.0;
    }
}
BENCHMARK(BM_TenMinutesOfAutoplay)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qv

BENCHMARK_MAIN();
