// Engines side by side: whole runs of the game, each on a thread of its own and all at once,
// give line for line the traces they give alone. Nothing one engine keeps (objects, layers,
// routine clocks, the values that outlive a scene) reaches another. Built once more under
// ThreadSanitizer by scripts/test.sh, which then also checks that they share no memory
// unguarded.
#include <gtest/gtest.h>

#include <cstddef>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "session_run.hpp"

namespace qv {
namespace {

// Ten minutes of autoplay, as `quorvane --headless --autoplay --seconds 600` plays them: from
// the boot scene that means the boot, home screens and several games.
constexpr double kSeconds = 600;
// Reminders are dated from the wall clock; fixed, so that runs a second apart match.
constexpr std::int64_t kStart = 1773997200;

struct PlannedRun {
    std::string name;
    RunOptions options;
};

std::vector<PlannedRun> runsOfSevenSeeds(const testing::TempDir& dir) {
    std::vector<PlannedRun> runs;
    for (std::uint64_t seed = 1; seed <= 7; ++seed)
        for (const char* scene : {"boot", "game"}) {
            PlannedRun r;
            r.name = std::string(scene) + "-" + std::to_string(seed);
            RunOptions& o = r.options;
            o.headless = true;
            o.seed = seed;
            o.seedGiven = true;
            o.autoplay = true;
            o.seconds = kSeconds;
            o.scene = scene;
            o.startUnixSeconds = kStart;
            o.online = true;
            o.trace = dir.path / (r.name + ".jsonl");
            runs.push_back(std::move(r));
        }
    return runs;
}

// The first line where two traces part, or -1 when they are the same.
std::ptrdiff_t firstDifference(const std::vector<std::string>& a,
                               const std::vector<std::string>& b) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return std::ptrdiff_t(i);
    return a.size() == b.size() ? -1 : std::ptrdiff_t(n);
}

TEST(EnginesSideBySide, RunsOnThreadsOfTheirOwnGiveTheTracesTheyGiveAlone) {
    testing::TempDir dir("side_by_side");
    std::vector<PlannedRun> runs = runsOfSevenSeeds(dir);

    std::vector<testing::SessionRun> alone;
    for (const PlannedRun& r : runs) alone.push_back(testing::runSession(r.options));

    std::vector<testing::SessionRun> together(runs.size());
    std::latch go(std::ptrdiff_t(runs.size()));
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        RunOptions o = runs[i].options;
        o.trace = dir.path / (runs[i].name + "-together.jsonl");
        threads.emplace_back([&, i, o] {
            // All of them start their engines at the same moment.
            go.arrive_and_wait();
            together[i] = testing::runSession(o);
        });
    }
    for (std::thread& t : threads) t.join();

    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(runs[i].name);
        ASSERT_EQ(alone[i].status, 0);
        ASSERT_EQ(together[i].status, 0);
        // A whole run: games were played and ended.
        EXPECT_FALSE(testing::eventLines(alone[i].trace, "game_over").empty());
        std::ptrdiff_t at = firstDifference(alone[i].trace, together[i].trace);
        EXPECT_EQ(at, -1) << "alone:    "
                          << (at >= 0 && std::size_t(at) < alone[i].trace.size()
                                  ? alone[i].trace[std::size_t(at)]
                                  : "(ended)")
                          << "\ntogether: "
                          << (at >= 0 && std::size_t(at) < together[i].trace.size()
                                  ? together[i].trace[std::size_t(at)]
                                  : "(ended)");
    }
}

}  // namespace
}  // namespace qv
