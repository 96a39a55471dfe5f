// Plays autopilot games one after another in one process for the given wall-clock hours, with
// a data folder, then checks what a long session must not do: grow in memory, lose or damage
// preferences, or miscount games. scripts/soak.sh builds it under the sanitizers and runs it.
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/session.hpp"
#include "platform/services/data_paths.hpp"
#include "platform/services/log.hpp"
#include "platform/services/sqlite_preference_store.hpp"

namespace {

using Clock = std::chrono::steady_clock;

long residentKiB() {
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * 4;  // 4 KiB pages
}

// The first games fill the caches that stay (the sanitizer's quarantine of freed memory, 16 MB
// here, the allocator's and SQLite's): growth is measured from this game on, where a leak
// still climbs and a cache has levelled off.
constexpr long warmGames = 50;

// Counts games from the trace: a game is played once its game over is followed by the home
// screen, which is when "plays" goes up.
struct Games {
    long overs = 0;
    long finished = 0;
    long firstGameKiB = 0;
    long warmGameKiB = 0;
    long lastGameKiB = 0;
    bool betweenGames = true;
};

void watch(void* context, std::string_view line) {
    auto* g = static_cast<Games*>(context);
    if (line.find("\"event\":\"game_over\"") != std::string_view::npos) {
        ++g->overs;
        g->betweenGames = false;
    } else if (!g->betweenGames && line.find("\"event\":\"scene_loaded\",\"name\":\"home\"") !=
                                       std::string_view::npos) {
        ++g->finished;
        g->betweenGames = true;
        g->lastGameKiB = residentKiB();
        if (g->finished == 1) g->firstGameKiB = g->lastGameKiB;
        if (g->finished == warmGames) g->warmGameKiB = g->lastGameKiB;
        // The course of memory, at 1, 2, 5, 10, 20, 50, ... games: a leak climbs on, a cache
        // filling up levels off.
        long n = g->finished;
        while (n % 10 == 0) n /= 10;
        if (n == 1 || n == 2 || n == 5)
            std::printf("after game %6ld  resident %ld KiB, SQLite's caches %lld KiB\n",
                        g->finished, g->lastGameKiB, (long long)sqlite3_memory_used() / 1024);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: soak_run HOURS DATA_DIR\n");
        return 2;
    }
    const double hours = std::atof(argv[1]);
    const std::filesystem::path dataDir = argv[2];
    if (!(hours > 0 && hours <= 1000)) {
        std::fprintf(stderr, "soak_run: HOURS must be above 0 and at most 1000\n");
        return 2;
    }

    qv::RunOptions o;
    o.headless = true;
    o.autoplay = true;
    o.dataDir = dataDir;
    o.frames = 1'000'000'000'000ull;
    auto created = qv::Session::create(o, {}, false);
    if (auto* code = std::get_if<int>(&created)) return *code;
    auto& session = *std::get<std::unique_ptr<qv::Session>>(created);
    Games games;
    session.engine().trace().setLineListener(watch, &games);

    const auto start = Clock::now();
    const auto end = start + std::chrono::duration<double, std::ratio<3600>>(hours);
    bool ok = true;
    for (std::uint64_t n = 0;; ++n) {
        if (!session.step()) {
            std::fprintf(stderr, "soak: the session ended by itself at step %llu\n",
                         (unsigned long long)session.engine().frame());
            ok = false;
            break;
        }
        // Stops only between games, so every game over has been counted in "plays".
        if ((n & 1023) == 0 && games.betweenGames && Clock::now() >= end) break;
    }
    const double simulated = session.engine().time();
    session.finish();
    const long endKiB = residentKiB();
    created = 0;  // tears the session down before the files are read back

    qv::MemoryLog log;
    auto prefs = qv::SqlitePreferenceStore::open(dataDir / qv::kPrefsFileName, log);
    const int plays = prefs->getInt("plays", -1);
    const std::string best = prefs->getString("bestTime", "");
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    // A short soak that never got past the first games compares with the first one.
    const long fromKiB = games.warmGameKiB > 0 ? games.warmGameKiB : games.firstGameKiB;
    const double growth = fromKiB > 0 ? double(games.lastGameKiB - fromKiB) / fromKiB : 0;

    std::printf("wall time            %.0f s\n", wall);
    std::printf("simulated time       %.0f s\n", simulated);
    std::printf("games played         %ld (game overs %ld)\n", games.finished, games.overs);
    std::printf("\"plays\" stored       %d\n", plays);
    std::printf("best time stored     %s\n", best.c_str());
    std::printf("resident, 1st game   %ld KiB\n", games.firstGameKiB);
    std::printf("resident, game %-5ld %ld KiB\n", warmGames, games.warmGameKiB);
    std::printf("resident, last game  %ld KiB (%+.2f %% from game %ld)\n", games.lastGameKiB,
                growth * 100, games.warmGameKiB > 0 ? warmGames : 1L);
    std::printf("resident at the end  %ld KiB\n", endKiB);

    if (games.finished < 2) {
        std::printf("FAIL: fewer than two games were played\n");
        ok = false;
    }
    if (growth > 0.05) {
        std::printf("FAIL: resident memory grew by more than 5 %% over the games\n");
        ok = false;
    }
    if (log.lines.size() != 0 || prefs->inMemory()) {
        std::printf("FAIL: the preferences did not open cleanly: %s\n",
                    log.lines.empty() ? "in memory" : log.lines[0].second.c_str());
        ok = false;
    }
    if (plays != games.finished) {
        std::printf("FAIL: \"plays\" is %d after %ld games\n", plays, games.finished);
        ok = false;
    }
    if (best.empty()) {
        std::printf("FAIL: no best time was stored\n");
        ok = false;
    }
    std::printf("%s\n", ok ? "soak: OK" : "soak: FAILED");
    return ok ? 0 : 1;
}
