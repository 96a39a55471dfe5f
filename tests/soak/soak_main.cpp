// Plays autopilot games one after another in one process for the given wall-clock minutes,
// with a data folder, then checks what a long session must not do: grow in memory, lose or
// damage preferences, or miscount games. scripts/soak.sh builds it (under the sanitizers or
// as a release) and runs it.
#include <sqlite3.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/session.hpp"
#include "platform/services/data_paths.hpp"
#include "platform/services/log.hpp"
#include "platform/services/sqlite_preference_store.hpp"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's runtime has it; GCC ships no header that declares it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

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

// The heap the program holds, without what the allocator keeps for later.
long heapInUseKiB() {
#if defined(__SANITIZE_ADDRESS__)
    return long(__sanitizer_get_current_allocated_bytes() / 1024);
#else
    struct mallinfo2 m = mallinfo2();
    return long((m.uordblks + m.hblkhd) / 1024);
#endif
}

// The freed memory AddressSanitizer holds back before reusing it (quarantine_size_mb, 256 MB
// unless ASAN_OPTIONS says otherwise): resident memory grows by up to this much as it fills,
// whatever the game does. None without the sanitizer.
long quarantineKiB() {
#if defined(__SANITIZE_ADDRESS__)
    long mb = 256;
    const std::string_view key = "quarantine_size_mb=";
    if (const char* options = std::getenv("ASAN_OPTIONS")) {
        std::string_view all(options);
        // The last one counts, as for the sanitizer.
        if (auto at = all.rfind(key); at != std::string_view::npos)
            mb = std::atol(options + at + key.size());
    }
    return mb * 1024;
#else
    return 0;
#endif
}

// Memory is compared from this game on: the first games fill caches (SQLite's, the
// allocator's, the sanitizer's quarantine) that then stay as they are.
constexpr long kWarmUpGames = 20;
constexpr double kAllowedGrowth = 0.05;

// Counts games from the trace: a game is played once its game over is followed by the home
// screen, which is when "plays" goes up.
struct Games {
    long overs = 0;
    long finished = 0;
    long warmKiB = 0;  // resident after game kWarmUpGames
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
        if (g->finished == kWarmUpGames) g->warmKiB = g->lastGameKiB;
        // The course of memory, at 1, 2, 5, 10, 20, 50, ... games: a leak climbs on, a cache
        // filling up levels off.
        long n = g->finished;
        while (n % 10 == 0) n /= 10;
        if (n == 1 || n == 2 || n == 5)
            std::printf(
                "after game %6ld  resident %ld KiB, heap in use %ld KiB, SQLite's caches "
                "%lld KiB\n",
                g->finished, g->lastGameKiB, heapInUseKiB(),
                (long long)sqlite3_memory_used() / 1024);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: soak_run MINUTES DATA_DIR\n");
        return 2;
    }
    const double minutes = std::atof(argv[1]);
    const std::filesystem::path dataDir = argv[2];
    if (!(minutes > 0 && minutes <= 60000)) {
        std::fprintf(stderr, "soak_run: MINUTES must be above 0 and at most 60000\n");
        return 2;
    }
    const long quarantine = quarantineKiB();
    if (quarantine > 0)
        std::printf(
            "AddressSanitizer holds up to %ld KiB of freed memory in its quarantine "
            "(quarantine_size_mb=%ld): resident memory includes it, and the memory "
            "check allows it on top\n",
            quarantine, quarantine / 1024);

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
    const auto end = start + std::chrono::duration<double, std::ratio<60>>(minutes);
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
    const long endHeapKiB = heapInUseKiB();
    created = 0;  // tears the session down before the files are read back

    qv::MemoryLog log;
    auto prefs = qv::SqlitePreferenceStore::open(dataDir / qv::kPrefsFileName, log);
    const int plays = prefs->getInt("plays", -1);
    const std::string best = prefs->getString("bestTime", "");
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const long grownKiB = games.lastGameKiB - games.warmKiB;
    const long allowedKiB = long(double(games.warmKiB) * kAllowedGrowth) + quarantine;

    std::printf("wall time            %.0f s\n", wall);
    std::printf("simulated time       %.0f s\n", simulated);
    std::printf("games played         %ld (game overs %ld)\n", games.finished, games.overs);
    std::printf("\"plays\" stored       %d\n", plays);
    std::printf("best time stored     %s\n", best.c_str());
    std::printf("resident, game %-6ld %ld KiB\n", kWarmUpGames, games.warmKiB);
    std::printf("resident, last game  %ld KiB (%+ld KiB)\n", games.lastGameKiB, grownKiB);
    std::printf("resident at the end  %ld KiB (heap in use %ld KiB)\n", endKiB, endHeapKiB);
    std::printf("memory check         at most %ld KiB above game %ld: %.0f %% of it", allowedKiB,
                kWarmUpGames, kAllowedGrowth * 100);
    if (quarantine > 0) std::printf(" + %ld KiB of AddressSanitizer's quarantine", quarantine);
    std::printf("\n");

    if (games.finished <= kWarmUpGames) {
        std::printf(
            "FAIL: %ld games were played, too few to tell: memory is compared from "
            "game %ld on\n",
            games.finished, kWarmUpGames);
        ok = false;
    } else if (grownKiB > allowedKiB) {
        std::printf("FAIL: resident memory grew by %ld KiB after game %ld (at most %ld KiB)\n",
                    grownKiB, kWarmUpGames, allowedKiB);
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
