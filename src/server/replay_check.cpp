#include "server/replay_check.hpp"

#include <memory>
#include <string_view>

#include "game/game_start_values.hpp"
#include "game/process_values.hpp"
#include "localization/available_locales.hpp"
#include "platform/engine.hpp"
#include "platform/headless/recording_services.hpp"
#include "platform/headless/replay_leaderboard.hpp"
#include "platform/services/device_facts.hpp"
#include "platform/services/game_files.hpp"
#include "platform/services/local_time.hpp"
#include "platform/services/localization_settings.hpp"
#include "platform/services/log.hpp"
#include "platform/services/memory_analytics.hpp"
#include "platform/services/memory_preference_store.hpp"
#include "platform/trace.hpp"
#include "scenes/scenes.hpp"

namespace qv::server {

namespace {

// Picks the clock text out of every game_over line the replay writes.
void watchGameOver(void* context, std::string_view line) {
    if (line.find("\"event\":\"game_over\"") == std::string_view::npos) return;
    auto* out = static_cast<ReplayOutcome*>(context);
    constexpr std::string_view key = "\"clock\":\"";
    // A line holding "clock":"01:23" yields 01:23. A game_over line without a clock is skipped and
    // not counted.
    auto at = line.find(key);
    if (at == std::string_view::npos) return;
    auto begin = at + key.size();
    auto end = line.find('"', begin);
    // A later game overwrites the text of an earlier one, so the last game wins.
    out->lastClock = std::string(line.substr(begin, end - begin));
    ++out->gamesEnded;
}

}  // namespace

ReplayOutcome replayInThisProcess(const Recording& r) {
    resetProcessValues();
    ReplayOutcome outcome;
    Trace trace;
    trace.setLineListener(watchGameOver, &outcome);
    MemoryLog log;
    MemoryPreferenceStore prefs(r.prefs);
    MemoryAnalytics analytics;
    DeviceFacts device;
    device.installer = r.installer;
    device.internetReachable = r.online;
    device.language = r.language;
    RecordingAudioSink audio;
    audio.keepHistory = false;
    RecordingDisplay display(trace);
    RecordingGameNetwork gameNetwork(trace);
    RecordingShare share(trace);
    RecordingLinks links(trace);
    RecordingNotifications notifications(trace);
    // The leaderboard's answers come from the recording itself; nothing goes out.
    ReplayLeaderboard leaderboard(r, trace);
    device.installId = r.deviceId;
    RecordingCapture capture(trace);
    // The scenes wait for the localization settings as the game does (the texts play no part
    // in the game's rules); reminders are only recorded, at the recorded run's start time.
    LocalizationSettings localization(availableLocales(), findCatalogDir(gameFilesDir() / "locale"),
                                      std::string(sceneTextDomain), log);
    localization.beginInitialization(0);  // as the game does at its start
    FixedWallClock clock{r.startUnixSeconds};
    Services services{&prefs,
                      &analytics,
                      &log,
                      &audio,
                      &device,
                      &display,
                      &gameNetwork,
                      &share,
                      &links,
                      &notifications,
                      &leaderboard.backend,
                      &capture,
                      &localization,
                      &clock,
                      &leaderboard.outbox,
                      &leaderboard.recorder};

    Engine engine(EngineConfig{r.screen, r.fps, r.seed}, services, trace);
    registerScenes(engine);
    // A recording of one game goes on from where that game's run was.
    engine.pickUp(pickUpPointOf(r));
    applyGameStartValues(engine, r.values);
    std::string first = r.scene.empty() ? std::string(firstScene()) : r.scene;
    if (!engine.hasScene(first)) return outcome;
    engine.loadScene(first);
    std::size_t next = 0;
    std::uint64_t steps =
        r.startFrame + std::min<std::uint64_t>(r.frames - r.startFrame, kMaxReplaySteps);
    while (engine.frame() < steps) {
        while (next < r.inputs.size() && r.inputs[next].frame <= engine.frame())
            engine.input().queue().push_back(r.inputs[next++].event);
        engine.step();
    }
    outcome.steps = engine.frame() - r.startFrame;
    return outcome;
}

}  // namespace qv::server
