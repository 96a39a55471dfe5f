#include "ranking/verify_recording.hpp"

#include <algorithm>
#include <string>

#include "game/game_start_values.hpp"
#include "gamecore/game_result.hpp"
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

namespace qv::ranking {

namespace {

// The deadline is looked at once a simulated second: reading the clock every step would cost
// a few percent of a step.
constexpr std::uint64_t kStepsBetweenDeadlineChecks = 60;

// Everything a replay's engine reaches, made for this one replay: nothing of it outlives the
// call or is shared with another engine.
struct ReplayWorld {
    explicit ReplayWorld(const Recording& r)
        : prefs(r.prefs),
          display(trace),
          gameNetwork(trace),
          share(trace),
          links(trace),
          notifications(trace),
          leaderboard(r, trace),
          capture(trace),
          // The scenes wait for the localization settings as the game does (the texts play no
          // part in the game's rules); reminders are only recorded, at the recorded start.
          localization(availableLocales(), findCatalogDir(gameFilesDir() / "locale"),
                       std::string(sceneTextDomain), log),
          clock{r.startUnixSeconds} {
        device.installer = r.installer;
        device.internetReachable = r.online;
        device.language = r.language;
        device.installId = r.deviceId;
        audio.keepHistory = false;
        localization.beginInitialization(0);  // as the game does at its start
    }
    Services services() {
        return Services{&prefs,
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
    }

    // No file and no listener: the trace is off, so a replay formats none of its lines.
    Trace trace;
    MemoryLog log;
    MemoryPreferenceStore prefs;
    MemoryAnalytics analytics;
    DeviceFacts device;
    RecordingAudioSink audio;
    RecordingDisplay display;
    RecordingGameNetwork gameNetwork;
    RecordingShare share;
    RecordingLinks links;
    RecordingNotifications notifications;
    // The leaderboard's answers come from the recording itself; nothing goes out.
    ReplayLeaderboard leaderboard;
    RecordingCapture capture;
    LocalizationSettings localization;
    FixedWallClock clock;
};

ReplayOutcome play(const Recording& r, const VerifyLimits& limits) {
    const auto deadline = std::chrono::steady_clock::now() + limits.wallTime;
    ReplayOutcome outcome;
    ReplayWorld world(r);
    Engine engine(EngineConfig{r.screen, r.fps, r.seed}, world.services(), world.trace);
    engine.context().get<GameResultListeners>().add([&outcome](const GameResult& result) {
        outcome.lastGame = result;
        ++outcome.gamesEnded;
    });
    registerScenes(engine);
    // A recording of one game goes on from where that game's run was.
    engine.pickUp(pickUpPointOf(r));
    applyGameStartValues(engine, r.values);
    std::string first = r.scene.empty() ? std::string(firstScene()) : r.scene;
    if (!engine.hasScene(first)) return outcome;
    engine.loadScene(first);
    std::size_t next = 0;
    // The step budget counts from the recording's first step.
    const std::uint64_t steps =
        r.frames > r.startFrame
            ? r.startFrame + std::min<std::uint64_t>(r.frames - r.startFrame, limits.maxSteps)
            : r.startFrame;
    while (engine.frame() < steps) {
        if (engine.frame() % kStepsBetweenDeadlineChecks == 0 &&
            std::chrono::steady_clock::now() >= deadline) {
            outcome.pastDeadline = true;
            break;
        }
        while (next < r.inputs.size() && r.inputs[next].frame <= engine.frame())
            engine.input().queue().push_back(r.inputs[next++].event);
        engine.step();
    }
    outcome.steps = engine.frame() - r.startFrame;
    return outcome;
}

}  // namespace

ReplayOutcome replayRecording(const Recording& r, const VerifyLimits& limits) {
    // The engine of its own holds every value of the game: nothing to share, nothing to reset.
    return play(r, limits);
}

Verdict verifyRecording(std::string_view text, const Claim& claim, const VerifyLimits& limits) {
    auto parsed = parseRecording(text, "recording");
    if (auto* error = std::get_if<std::string>(&parsed)) return {false, *error};
    const Recording& r = std::get<Recording>(parsed);
    if (auto refused = judgeHeader(r, claim)) return *refused;
    try {
        return judgeOutcome(replayRecording(r, limits), claim);
    } catch (const std::exception& e) {
        // The engine reports its failures as values; this is memory running out and the like.
        return {false, std::string("the recording could not be played (") + e.what() + ")"};
    }
}

Verdict verifySubmission(Store& store, const VerifyJob& job, const VerifyLimits& limits) {
    std::optional<Player> player = store.player(job.playerId);
    if (!player) return {false, "the player is unknown"};
    return verifyRecording(job.recording, Claim{player->customId, job.value, limits.ticketed},
                           limits);
}

}  // namespace qv::ranking
