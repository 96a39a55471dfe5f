#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/camera.hpp"
#include "platform/engine_context.hpp"
#include "platform/handle.hpp"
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

// Where a run that picks up another part way (the replay of one game of a long session) starts:
// at that run's step number, with its random generator's state (instead of the seed's) and its
// focus, so its steps, times and draws are those of the original.
struct EnginePickUp {
    std::uint64_t frame = 0;
    std::optional<Random::State> randomState;
    bool focused = true;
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

    // Before the first step only.
    void pickUp(const EnginePickUp& at);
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
    // Called at each scene change once the old scene has ended and before the new one named
    // `name` is built (so before any of its objects wakes or draws a random number), in the
    // step whose number frame() gives. The listener may read the engine; it must not load a
    // scene.
    void setSceneListener(void (*listener)(void*, Engine&, std::string_view name), void* context) {
        sceneListener_ = listener;
        sceneContext_ = context;
    }
    // Calls that belong to the run rather than to a scene (a sign-in tried again a few seconds
    // later): they outlive scene loads and run with the delayed calls of the first step whose
    // number is at least `frame`, in the order they were asked for. Like the scenes' delayed
    // calls they wait while the app is in the background, so the game's clock, not the wall's,
    // measures them, and a replay makes them in the same steps.
    void callAtFrame(std::uint64_t frame, std::function<void()> call);
    // Called at each scene start once the internet's reachability has been read, after the
    // scene listener and before the new scene is built; for as long as the engine lives.
    void addSceneStartCall(std::function<void()> call);
    // The step `seconds` of the game's clock after this one.
    std::uint64_t frameAfter(double seconds) const;

    // Called for every input event as it is handled, with its frame (for replays).
    void setInputListener(void (*listener)(void*, std::uint64_t frame, const InputEvent&),
                          void* context) {
        inputListener_ = listener;
        inputContext_ = context;
    }

    Scene* scene() const { return scene_.get(); }
    // True from a loadScene() until the next step builds that scene: the current scene's
    // last step has run.
    bool sceneLoadPending() const { return loadPending_; }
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
    // What this engine's routines read as "now" (see RoutineClock).
    const RoutineClock& routineClock() const { return routineClock_; }

    int fps() const { return fps_; }
    float deltaTime() const { return deltaTime_; }
    // Seconds since the step in which the current scene was built.
    float timeSinceLevelLoad() const { return float(sceneTime()); }
    double sceneTime() const { return double(sceneSteps_) / fps_; }
    // Steps since the engine started (the start of the run), and their simulated seconds.
    std::uint64_t frame() const { return frame_; }
    // A new id for an audio source of this engine (the sink tells sources apart by it).
    std::uint64_t nextAudioSourceId() { return nextAudioSourceId_++; }
    double time() const { return double(frame_) / fps_; }
    bool focused() const { return focused_; }

    // The table behind this engine's object handles.
    ObjectTable& objects() { return objects_; }
    // Whether `object` is one of this engine's objects. Another engine's object handed to this
    // one is the caller's fault: a debug build stops there; a release build logs an error
    // naming `use`, and the call that asked does nothing.
    bool ownsObject(ObjectHandle object, std::string_view use);

    // Named physics layers, shared by every scene of this engine ("Default" is 0). The table
    // holds 32 names: asking for a 33rd writes an error line to the log and returns noLayer,
    // which no object takes and no body meets.
    static constexpr int noLayer = -1;
    int layer(std::string_view name);
    std::string_view layerName(int index) const;
    // How many layers have a name (at most 32).
    int layerCount() const { return layerCount_; }

  private:
    void applyNetworkChanges();
    void readInternetReachable();
    void changeScene();
    void handleInput();
    void updateClock();
    void runRunCalls();

    Screen screen_;
    int fps_;
    float deltaTime_;
    Services services_;
    Trace& trace_;
    Random random_;
    // Declared before the context and the scene, so every object and every handle kept in the
    // context ends before the table does.
    ObjectTable objects_;
    std::array<std::string, 32> layerNames_{"Default"};
    int layerCount_ = 1;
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
    struct RunCall {
        std::uint64_t frame;
        std::function<void()> call;
    };
    std::vector<RunCall> runCalls_;
    std::vector<std::function<void()>> sceneStartCalls_;
    std::uint64_t frame_ = 0;
    std::uint64_t sceneSteps_ = 0;
    std::uint64_t sceneLoads_ = 0;
    bool focused_ = true;
    void (*drawHook_)(void*, Engine&) = nullptr;
    void* drawContext_ = nullptr;
    void (*inputListener_)(void*, std::uint64_t, const InputEvent&) = nullptr;
    void* inputContext_ = nullptr;
    void (*sceneListener_)(void*, Engine&, std::string_view) = nullptr;
    void* sceneContext_ = nullptr;
};

}  // namespace qv
