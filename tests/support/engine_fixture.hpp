#pragma once
// A whole engine with in-memory services and a trace kept as lines, for tests of the engine and
// of game behaviours.
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/backend_client.hpp"
#include "platform/engine.hpp"
#include "platform/headless/recording_services.hpp"
#include "platform/scene.hpp"
#include "platform/services/device_facts.hpp"
#include "platform/services/local_time.hpp"
#include "platform/services/localization_settings.hpp"
#include "platform/services/log.hpp"
#include "platform/services/memory_analytics.hpp"
#include "platform/services/memory_preference_store.hpp"
#include "platform/services/score_outbox.hpp"
#include "platform/traced_services.hpp"
#include "support/table_transport.hpp"

namespace qv::testing {

// The recording a fixture's game would send with a best time.
class FixtureRecorder : public RunRecorder {
  public:
    std::string text = "quorvane-replay 1\n";
    std::string currentGameRecording() override { return text; }
};

class EngineFixture {
  public:
    // `locales`: the list the localization settings offer (none unless a test needs them); the
    // scene texts come from the catalogs this build compiled.
    explicit EngineFixture(EngineConfig config = {{1920, 1080}, 60, 1},
                           std::vector<Locale> locales = {})
        : prefs(store, trace),
          analytics(analyticsStore, trace),
          display(trace),
          gameNetwork(trace),
          share(trace),
          links(trace),
          notifications(trace),
          board(new TableTransport()),
          backend(std::unique_ptr<BackendTransport>(board), trace),
          capture(trace),
          localization(std::move(locales), QV_TEST_CATALOG_DIR, "quorvane", log) {
        trace.setLineListener(
            [](void* self, std::string_view line) {
                static_cast<EngineFixture*>(self)->lines.emplace_back(line);
            },
            this);
        Services s;
        s.prefs = &prefs;
        s.analytics = &analytics;
        s.log = &log;
        s.audio = &audio;
        s.device = &device;
        s.display = &display;
        s.gameNetwork = &gameNetwork;
        s.share = &share;
        s.links = &links;
        s.notifications = &notifications;
        s.backend = &backend;
        s.capture = &capture;
        s.localization = &localization;
        s.clock = &clock;
        s.outbox = &outbox;
        s.recorder = &recorder;
        device.installId = "0123456789abcdef0123456789abcdef";
        device.installSecret = std::string(64, '5');
        config_ = config;
        services_ = s;
        engine = std::make_unique<Engine>(config, s, trace);
    }

    // The next launch of the game on the same device: a new engine over the same services, so
    // the stores keep what the last run wrote while everything an engine keeps (the tutorial
    // state, the last game's time, the installer, ...) starts over. Scenes are registered anew.
    void relaunch() {
        engine.reset();
        engine = std::make_unique<Engine>(config_, services_, trace);
    }

    // Registers `builder` under `name`, loads it and runs the frame that builds it.
    Scene& open(std::string_view name, SceneBuilder builder) {
        engine->registerScene(name, builder);
        engine->loadScene(name);
        engine->step();
        return *engine->scene();
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) engine->step();
    }
    // Trace lines that mention this event.
    std::vector<std::string> events(std::string_view name) const {
        std::vector<std::string> out;
        std::string needle = "\"event\":\"" + std::string(name) + "\"";
        for (auto& l : lines)
            if (l.find(needle) != std::string::npos) out.push_back(l);
        return out;
    }

    Trace trace;
    std::vector<std::string> lines;
    MemoryLog log;
    MemoryPreferenceStore store;
    TracedPreferenceStore prefs;
    MemoryAnalytics analyticsStore;
    TracedAnalytics analytics;
    RecordingAudioSink audio;
    DeviceFacts device;
    RecordingDisplay display;
    RecordingGameNetwork gameNetwork;
    RecordingShare share;
    RecordingLinks links;
    RecordingNotifications notifications;
    TableTransport* board;  // owned by `backend`
    BackendClient backend;
    MemoryScoreOutbox outbox;
    FixtureRecorder recorder;
    RecordingCapture capture;
    LocalizationSettings localization;
    FixedWallClock clock{1773997200};  // 2026-03-20 09:00 UTC
    std::unique_ptr<Engine> engine;

  private:
    EngineConfig config_;
    Services services_;
};

}  // namespace qv::testing
