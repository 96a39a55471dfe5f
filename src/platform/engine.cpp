#include "platform/engine.hpp"

#include <array>
#include <cstdio>
#include <mutex>
#include <string>

#include "platform/device_services.hpp"
#include "platform/scene.hpp"
#include "platform/services/device_facts.hpp"
#include "platform/services/log.hpp"

namespace qv {

namespace {
// Layer names stay process-wide on purpose: they are the game's fixed vocabulary, code caches
// their indices in statics, and every engine must give a name the same index. Engines on
// several threads may name layers at once, so the table takes a lock.
struct LayerTable {
    std::mutex lock;
    std::array<std::string, 32> names{"Default"};
    int count = 1;
};
LayerTable& layers() {
    static LayerTable table;
    return table;
}

// The log of the engine running on this thread, for the layer table, which names are asked of
// from code that holds no engine (statics, scene builders).
thread_local Log* runningLog = nullptr;
}  // namespace

int Engine::layer(std::string_view name) {
    {
        LayerTable& t = layers();
        std::lock_guard guard(t.lock);
        for (int i = 0; i < t.count; ++i)
            if (t.names[i] == name) return i;
        if (t.count < int(t.names.size())) {
            t.names[t.count] = name;
            return t.count++;
        }
    }
    std::string text = "cannot name layer \"";
    text += name;
    text += "\": all 32 layers have names already";
    if (runningLog)
        runningLog->error(text);
    else
        std::fprintf(stderr, "quorvane: error: %s\n", text.c_str());
    return noLayer;
}

std::string_view Engine::layerName(int index) {
    LayerTable& t = layers();
    std::lock_guard guard(t.lock);
    return index >= 0 && index < t.count ? std::string_view(t.names[index]) : std::string_view();
}

int Engine::layerCount() {
    LayerTable& t = layers();
    std::lock_guard guard(t.lock);
    return t.count;
}

Engine::Engine(EngineConfig config, Services services, Trace& trace)
    : screen_(config.screen),
      fps_(config.fps > 0 ? config.fps : 60),
      deltaTime_(float(1.0 / fps_)),
      services_(services),
      trace_(trace),
      random_(config.seed) {
    ObjectTable::reserve(4096);
    setRunningRoutineClock(&routineClock_);
    runningLog = services_.log;
}

Engine::~Engine() {
    setRunningRoutineClock(&routineClock_);
    scene_.reset();
    setRunningRoutineClock(nullptr);
    if (runningLog == services_.log) runningLog = nullptr;
}

void Engine::registerScene(std::string_view name, SceneBuilder builder) {
    for (auto& e : scenes_)
        if (e.name == name) {
            e.builder = builder;
            return;
        }
    scenes_.push_back({std::string(name), builder});
}

bool Engine::hasScene(std::string_view name) const {
    for (auto& e : scenes_)
        if (e.name == name) return true;
    return false;
}

void Engine::loadScene(std::string_view name) {
    if (!hasScene(name)) {
        std::string text = "cannot load scene \"";
        text += name;
        text += "\": no scene has that name; staying in ";
        text += scene_ ? "\"" + scene_->name() + "\"" : std::string("no scene");
        log().error(text);
        return;
    }
    pendingScene_ = name;
    loadPending_ = true;
}

void Engine::updateClock() {
    RoutineClock& clock = routineClock_;
    clock.now = sceneTime();
    clock.frame = frame_;
    clock.pool = scene_ ? &scene_->routinePool() : nullptr;
    trace_.setClock(frame_, time());
}

void Engine::applyNetworkChanges() {
    auto& queue = input_.queue();
    for (const InputEvent& e : queue)
        if (e.kind == InputEvent::Kind::Online) {
            if (inputListener_) inputListener_(inputContext_, frame_, e);
            services_.device->internetFixed = e.focused;
        }
    std::erase_if(queue, [](const InputEvent& e) { return e.kind == InputEvent::Kind::Online; });
}

void Engine::readInternetReachable() {
    DeviceFacts& device = *services_.device;
    // A reading of the network interfaces that changed is kept as an input, so that a replay
    // reads the same at this scene start whatever its own machine's network.
    if (device.readInternetReachable() && inputListener_) {
        InputEvent e;
        e.kind = InputEvent::Kind::Online;
        e.focused = device.internetReachable;
        inputListener_(inputContext_, frame_, e);
    }
}

void Engine::changeScene() {
    loadPending_ = false;
    SceneBuilder builder = nullptr;
    for (auto& e : scenes_)
        if (e.name == pendingScene_) builder = e.builder;
    // The old scene ends first: its routines, delayed calls and objects go with it.
    routineClock_.pool = nullptr;
    scene_.reset();
    sceneSteps_ = 0;
    readInternetReachable();
    scene_ = std::make_unique<Scene>(*this, pendingScene_);
    ++sceneLoads_;
    updateClock();
    trace_.event("scene_loaded")
        .field("name", scene_->name())
        .field("online", services_.device->internetReachable);
    builder(*scene_);
    scene_->finishBuilding();
}

void Engine::handleInput() {
    auto& queue = input_.queue();
    services_.backend->collectAnswers(queue);
    for (const InputEvent& e : queue) {
        if (inputListener_) inputListener_(inputContext_, frame_, e);
        switch (e.kind) {
            case InputEvent::Kind::Focus:
                focused_ = e.focused;
                scene_->deliverFocus(e.focused);
                break;
            case InputEvent::Kind::Tap: {
                if (!focused_) break;
                input_.setPointer({e.x, e.y, 0});
                Vec3 w = scene_->mainCamera().screenToWorld({e.x, e.y, 0});
                if (Dropdown* open = scene_->openDropdown()) {
                    open->tapWhileOpen({w.x, w.y});
                    trace_.event("tap").field("x", e.x).field("y", e.y).field(
                        "target", open->gameObject().tag());
                    break;
                }
                GameObject* target = scene_->pick({w.x, w.y});
                if (InputField* f = scene_->focusedField();
                    f && (!target || target->inputField() != f))
                    f->endEdit();
                {
                    TraceEvent te = trace_.event("tap");
                    te.field("x", e.x).field("y", e.y);
                    if (target)
                        te.field("target", target->tag());
                    else
                        te.null("target");
                }
                if (!target) break;
                if (Dropdown* d = target->dropdown()) d->setExpanded(true);
                if (InputField* f = target->inputField()) f->focus();
                scene_->deliverTap(*target);
                break;
            }
            case InputEvent::Kind::Backend:
                services_.backend->deliverAnswer(e.text);
                break;
            case InputEvent::Kind::Resize:
                // A minimised window has no size: the screen keeps the last one.
                if (e.x >= 1 && e.y >= 1) {
                    screen_ = {int(e.x), int(e.y)};
                    trace_.event("screen")
                        .field("width", screen_.width)
                        .field("height", screen_.height);
                }
                break;
            case InputEvent::Kind::Share: {
                std::string_view t = e.text;
                std::size_t space = t.find(' ');
                std::string_view word = t.substr(0, space);
                std::string_view target =
                    space == std::string_view::npos ? std::string_view() : t.substr(space + 1);
                if (auto result = parseShareResult(word)) services_.share->answer(*result, target);
                break;
            }
            case InputEvent::Kind::Text:
                if (InputField* f = scene_->focusedField()) f->type(e.text);
                break;
            case InputEvent::Kind::Online:
                break;  // taken at the start of the step
            case InputEvent::Kind::Key:
                if (InputField* f = scene_->focusedField()) {
                    if (e.text == "Return" || e.text == "KP_Enter")
                        f->endEdit();
                    else if (e.text == "BackSpace")
                        f->backspace();
                }
                break;
        }
    }
    queue.clear();
}

void Engine::step() {
    setRunningRoutineClock(&routineClock_);
    runningLog = services_.log;
    updateClock();
    // A change of the network comes first, so a scene built in this step reads it.
    applyNetworkChanges();
    if (loadPending_) changeScene();
    if (!scene_) {
        input_.queue().clear();
        ++frame_;
        return;
    }
    updateClock();
    if (focused_) scene_->runStart();
    handleInput();
    if (!focused_) {
        // Time stands still while the app is in the background.
        ++frame_;
        return;
    }
    scene_->runUpdate();
    scene_->runDelayed();
    scene_->runPhysics(deltaTime_);
    scene_->runVisibility();
    scene_->startInstanceSounds();
    if (drawHook_) drawHook_(drawContext_, *this);
    scene_->runEndOfFrame();
    scene_->flushDestroyed();
    ++sceneSteps_;
    ++frame_;
}

}  // namespace qv
