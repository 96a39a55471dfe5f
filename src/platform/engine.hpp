#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/camera.hpp"
#include "platform/engine_context.hpp"
#include "platform/input.hpp"
#include "platform/random.hpp"
#include "platform/routine.hpp"
#include "platform/trace.hpp"

namespace qv {

class Analytics;
class AudioSink;
class BackendService;
class DisplayService;
class GameNetworkService;
class LinkService;
class LocalizationSettings;
class Log;
class NotificationService;
class PreferenceStore;
class RunRecorder;
class Scene;
class ScoreOutbox;
class ScreenCaptureService;
class ShareService;
class WallClock;
struct DeviceFacts;
struct InputEvent;

// Every platform service the game can reach. The front-end fills them in; none may be null.
struct Services {
    PreferenceStore* prefs = nullptr;
    Analytics* analytics = nullptr;
    Log* log = nullptr;
    AudioSink* audio = nullptr;
    DeviceFacts* device = nullptr;
    DisplayService* display = nullptr;
    GameNetworkService* gameNetwork = nullptr;
    ShareService* share = nullptr;
    LinkService* links = nullptr;
    NotificationService* notifications = nullptr;
    BackendService* backend = nullptr;
    ScreenCaptureService* capture = nullptr;
    LocalizationSettings* localization = nullptr;
    WallClock* clock = nullptr;
    ScoreOutbox* outbox = nullptr;
    RunRecorder* recorder = nullptr;
};

struct EngineConfig {
    Screen screen{};
    int fps = 60;
    std::uint64_t seed = 1;
};

using SceneBuilder = void (*)(Scene&);

// The frame loop. One call of step() is one frame of the game, in this order:
//  1. scene change (a load asked for in an earlier frame: the old scene ends, the new one is
//     built and its objects get awake), 2. start, 3. input (taps to the front-most collider
//     that takes taps, focus changes, typed text), 4. update, 5. delayed calls that are due,
//     then routines whose wait is over, 6. physics and trigger contacts, 7. visibility,
//     8. drawing (the front-end's hook) and routines waiting for the end of the frame.
// Time advances by one fixed step per frame. While the app has lost focus a step only delivers
// focus changes and time stands still. The internet's reachability is read at each scene
// start (DeviceFacts::readInternetReachable); an Online input takes effect at the start of its
// step, before a scene built in that step reads it.
class Engine {
  public:
    Engine(EngineConfig config, Services services, Trace& trace);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    void registerScene(std::string_view name, SceneBuilder builder);
    bool hasScene(std::string_view name) const;
    // Asks for `name` to replace the current scene at the start of the next frame. A name no
    // scene has is logged as an error and the current scene stays.
    void loadScene(std::string_view name);
    void step();

    // Called in phase 8 with the engine; the desktop front-end draws there.
    void setDrawHook(void (*hook)(void*, Engine&), void* context) {
        drawHook_ = hook;
        drawContext_ = context;
    }
    // Called for every input event as it is handled, with its frame (for replays).
    void setInputListener(void (*listener)(void*, std::uint64_t frame, const InputEvent&),
                          void* context) {
        inputListener_ = listener;
        inputContext_ = context;
    }

    Scene* scene() const { return scene_.get(); }
    // How many scenes this engine has built, the current one included: each load gets a new
    // number, even when the new scene takes the old one's place in memory, so whatever keeps
    // something per scene tells scenes apart by it rather than by the scene's address.
    std::uint64_t sceneLoadCount() const { return sceneLoads_; }
    Input& input() { return input_; }
    Screen& screen() { return screen_; }
    Random& random() { return random_; }
    Services& services() { return services_; }
    Trace& trace() { return trace_; }
    Log& log() { return *services_.log; }
    // What the game keeps across scenes for this engine (see EngineContext).
    EngineContext& context() { return context_; }

    int fps() const { return fps_; }
    float deltaTime() const { return deltaTime_; }
    // Seconds since the step in which the current scene was built.
    float timeSinceLevelLoad() const { return float(sceneTime()); }
    double sceneTime() const { return double(sceneSteps_) / fps_; }
    // Steps since the process started, and their simulated seconds.
    std::uint64_t frame() const { return frame_; }
    // A new id for an audio source of this engine (the sink tells sources apart by it).
    std::uint64_t nextAudioSourceId() { return nextAudioSourceId_++; }
    double time() const { return double(frame_) / fps_; }
    bool focused() const { return focused_; }

    // Named physics layers, shared by every scene ("Default" is 0). The table holds 32 names:
    // asking for a 33rd writes an error line to the log and returns noLayer, which no object
    // takes and no body meets.
    static constexpr int noLayer = -1;
    static int layer(std::string_view name);
    static std::string_view layerName(int index);
    // How many layers have a name (at most 32).
    static int layerCount();

  private:
    void applyNetworkChanges();
    void readInternetReachable();
    void changeScene();
    void handleInput();
    void updateClock();

    Screen screen_;
    int fps_;
    float deltaTime_;
    Services services_;
    Trace& trace_;
    Random random_;
    // Declared before the scene, so it outlives the scene's objects when the engine ends.
    EngineContext context_;
    RoutineClock routineClock_;
    std::uint64_t nextAudioSourceId_ = 1;
    Input input_;
    std::unique_ptr<Scene> scene_;
    struct Entry {
        std::string name;
        SceneBuilder builder;
    };
    std::vector<Entry> scenes_;
    std::string pendingScene_;
    bool loadPending_ = false;
    std::uint64_t frame_ = 0;
    std::uint64_t sceneSteps_ = 0;
    std::uint64_t sceneLoads_ = 0;
    bool focused_ = true;
    void (*drawHook_)(void*, Engine&) = nullptr;
    void* drawContext_ = nullptr;
    void (*inputListener_)(void*, std::uint64_t, const InputEvent&) = nullptr;
    void* inputContext_ = nullptr;
};

}  // namespace qv
