/*
 * Drives the game in fixed steps and carries outside requests into the current scene at set points
 * of each step. loadScene() only notes a name, callAtFrame() files an entry in a sorted list, and
 * input events gather in a queue; step() takes each of these up in turn. A scene change runs
 * inside step() before anything touches the scene, so the later phases work on one scene from
 * start to end. The clocks are computed from step counters rather than read from a timer.
 */
#include "platform/engine.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <string>

#include "platform/device_services.hpp"
#include "platform/scene.hpp"
#include "platform/services/device_facts.hpp"
#include "platform/services/log.hpp"

namespace qv {

// Names are never given back, so an index stays bound to its name for the engine's life. "Default"
// fills slot 0 from the start, hence the first new name gets 1 and asking for it again gives 1
// again.
int Engine::layer(std::string_view name) {
    for (int i = 0; i < layerCount_; ++i)
        if (layerNames_[std::size_t(i)] == name) return i;
    if (layerCount_ < int(layerNames_.size())) {
        layerNames_[std::size_t(layerCount_)] = name;
        return layerCount_++;
    }
    std::string text = "cannot name layer \"";
    text += name;
    text += "\": all 32 layers have names already";
    log().error(text);
    return noLayer;
}

// Any index without a name, noLayer included, gives an empty view. Otherwise the view points into
// the table, whose used entries do not change.
std::string_view Engine::layerName(int index) const {
    return index >= 0 && index < layerCount_ ? std::string_view(layerNames_[std::size_t(index)])
                                             : std::string_view();
}

bool Engine::ownsObject(ObjectHandle object, std::string_view use) {
    if (object.engine == objects_.engineIndex()) return true;
    // A string literal is never null, so its negation is false and the assertion fires whenever
    // this line is reached. With NDEBUG it vanishes and the error line below takes over.
    assert(!"an object of another engine was handed to this one");
    std::string text = "an object of another engine was handed to ";
    text += use;
    text += "; nothing done";
    log().error(text);
    return false;
}

// A rate of zero or less becomes 60, which keeps every later division by fps_ defined. deltaTime_
// is computed from fps_, so fps_ must stay declared before it in the class.
Engine::Engine(EngineConfig config, Services services, Trace& trace)
    : screen_(config.screen),
      fps_(config.fps > 0 ? config.fps : 60),
      deltaTime_(float(1.0 / fps_)),
      services_(services),
      trace_(trace),
      random_(config.seed) {
    objects_.reserve(4096);
}

Engine::~Engine() {
    // Ended here while all members are still alive. Left to member destruction, the scene would go
    // only after those declared below it, such as runCalls_ and sceneStartCalls_.
    scene_.reset();
}

void Engine::pickUp(const EnginePickUp& at) {
    frame_ = at.frame;
    if (at.randomState) random_.setState(*at.randomState);
    focused_ = at.focused;
}

void Engine::registerScene(std::string_view name, SceneBuilder builder) {
    for (auto& e : scenes_)
        if (e.name == name) {
            // A known name gets its builder replaced instead of a second entry, so names stay
            // unique in the list.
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
    // Refusing unknown names here is what lets changeScene() call the builder it finds without a
    // test.
    if (!hasScene(name)) {
        std::string text = "cannot load scene \"";
        text += name;
        text += "\": no scene has that name; staying in ";
        text += scene_ ? "\"" + scene_->name() + "\"" : std::string("no scene");
        log().error(text);
        return;
    }
    // There is room for one name only: of two loads asked for before the next step, the later one
    // wins.
    pendingScene_ = name;
    loadPending_ = true;
}

// Routines are given the scene's time, the trace the run's. After 120 full steps of a scene at 60
// fps, clock.now is 2.0 whatever the run's own time is.
void Engine::updateClock() {
    RoutineClock& clock = routineClock_;
    clock.now = sceneTime();
    clock.frame = frame_;
    trace_.setClock(frame_, time());
}

void Engine::callAtFrame(std::uint64_t frame, std::function<void()> call) {
    // Kept in order of their steps; calls for the same step in the order asked.
    auto at = std::upper_bound(runCalls_.begin(), runCalls_.end(), frame,
                               [](std::uint64_t f, const RunCall& c) { return f < c.frame; });
    // upper_bound() finds the first entry with a later step: with 5, 5, 9 waiting, a new 5 goes in
    // just before the 9.
    runCalls_.insert(at, RunCall{frame, std::move(call)});
}

void Engine::addSceneStartCall(std::function<void()> call) {
    sceneStartCalls_.push_back(std::move(call));
}

std::uint64_t Engine::frameAfter(double seconds) const {
    // Written as a negation so that NaN ends here too, along with zero and negative waits.
    if (!(seconds > 0)) return frame_;
    // At most a day of steps: a wait asked for is never a reason to overflow.
    const double steps = std::min(std::ceil(seconds * fps_), 86400.0 * fps_);
    // Rounding up means a wait is not cut short: at 60 fps, 0.01 s is 0.6 of a step and becomes 1,
    // while 1.5 s is 90. The cap there is 5,184,000 steps, which an infinite wait gets too.
    return frame_ + std::uint64_t(steps);
}

void Engine::runRunCalls() {
    // Only the calls due now; a call made by one of them for this step runs in this step too.
    while (!runCalls_.empty() && runCalls_.front().frame <= frame_) {
        // Taken out of the list before it runs, because the call may use callAtFrame() and so
        // shift or reallocate the entries. A call that asks for itself again must name a later
        // step, or this loop does not end.
        std::function<void()> call = std::move(runCalls_.front().call);
        runCalls_.erase(runCalls_.begin());
        call();
    }
}

void Engine::applyNetworkChanges() {
    auto& queue = input_.queue();
    for (const InputEvent& e : queue)
        if (e.kind == InputEvent::Kind::Online) {
            // These events leave the queue below and do not reach handleInput(), so the listener
            // has to hear of them here.
            if (inputListener_) inputListener_(inputContext_, frame_, e);
            services_.device->internetFixed = e.focused;
        }
    std::erase_if(queue, [](const InputEvent& e) { return e.kind == InputEvent::Kind::Online; });
}

// The reading stands first in the condition so that it happens without a listener too; the
// listener only decides whether a change is passed on.
void Engine::readInternetReachable() {
    DeviceFacts& device = *services_.device;
    // A reading of the network interfaces that changed is kept as an input, so that a replay
    // reads the same at this scene start whatever its own machine's network.
    if (device.readInternetReachable() && inputListener_) {
        InputEvent e;
        e.kind = InputEvent::Kind::Online;
        // An Online event carries its flag in `focused`, the same field applyNetworkChanges()
        // reads.
        e.focused = device.internetReachable;
        inputListener_(inputContext_, frame_, e);
    }
}

void Engine::changeScene() {
    // Cleared before the builder runs, so a load asked for while the new scene is being built
    // stays pending for the next step.
    loadPending_ = false;
    SceneBuilder builder = nullptr;
    for (auto& e : scenes_)
        if (e.name == pendingScene_) builder = e.builder;
    // The old scene ends first: its routines, delayed calls and objects go with it.
    scene_.reset();
    // From here until the new Scene is made, scene() returns null; the scene listener and the
    // start calls run in that gap.
    sceneSteps_ = 0;
    readInternetReachable();
    if (sceneListener_) sceneListener_(sceneContext_, *this, pendingScene_);
    // By index and a copy each: a call may add another.
    for (std::size_t i = 0; i < sceneStartCalls_.size(); ++i) {
        std::function<void()> call = sceneStartCalls_[i];
        call();
    }
    scene_ = std::make_unique<Scene>(*this, pendingScene_);
    ++sceneLoads_;
    // Must come before the builder: routine code that reads the clock during building then finds
    // the new scene's time, 0, and not the old scene's last one.
    updateClock();
    trace_.event("scene_loaded")
        .field("name", scene_->name())
        .field("online", services_.device->internetReachable);
    builder(*scene_);
    scene_->finishBuilding();
}

namespace {

// The back key closes an open list first; otherwise it is a tap on the scene's back button.
void goBack(Scene& scene, Trace& trace) {
    if (Dropdown* open = scene.openDropdown()) {
        open->setExpanded(false);
        return;
    }
    GameObject* back = scene.backButton();
    if (!back || !back->activeSelf() || back->destroyed()) return;
    // The key has no screen position, so nothing is picked and the pointer stays where it was; the
    // button gets the same deliverTap() as a touched object.
    trace.event("back").field("target", back->tag());
    scene.deliverTap(*back);
}

}  // namespace

// Needs a scene, which step() makes sure of. The backend gets the queue before the loop, so
// whatever it adds is shown to the listener and handled in this same step.
void Engine::handleInput() {
    auto& queue = input_.queue();
    services_.backend->collectAnswers(queue);
    for (const InputEvent& e : queue) {
        // Comes before the event is handled, and also for events that are then ignored, such as a
        // tap without focus.
        if (inputListener_) inputListener_(inputContext_, frame_, e);
        switch (e.kind) {
            case InputEvent::Kind::Focus:
                // Counts at once for the rest of the queue: after a loss of focus, later taps are
                // dropped and step() ends after the input.
                focused_ = e.focused;
                scene_->deliverFocus(e.focused);
                break;
            case InputEvent::Kind::Tap: {
                if (!focused_) break;
                input_.setPointer({e.x, e.y, 0});
                Vec3 w = scene_->mainCamera().screenToWorld({e.x, e.y, 0});
                // An open list takes the tap whole. Objects under it are not picked, and a field
                // being edited keeps its focus.
                if (Dropdown* open = scene_->openDropdown()) {
                    open->tapWhileOpen({w.x, w.y});
                    trace_.event("tap").field("x", e.x).field("y", e.y).field(
                        "target", open->gameObject().tag());
                    break;
                }
                GameObject* target = scene_->pick({w.x, w.y});
                // A tap anywhere but on the edited field ends the edit, before the tapped object
                // hears of the tap, so its handlers find the edit finished.
                if (InputField* f = scene_->focusedField();
                    f && (!target || target->inputField() != f))
                    f->endEdit();
                {
                    // The block ends this event object before the tap is handled and handlers
                    // trace events of their own. A tap that hits nothing is traced as well, with a
                    // null target.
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
                    // The test precedes the cast, so cutting the fraction cannot give 0: 0.9 is
                    // refused, 1.9 becomes 1. One side below 1 is enough to ignore the event.
                    screen_ = {int(e.x), int(e.y)};
                    trace_.event("screen")
                        .field("width", screen_.width)
                        .field("height", screen_.height);
                }
                break;
            case InputEvent::Kind::Share: {
                std::string_view t = e.text;
                // Only the first space splits: "w a b" gives the word "w" and the target "a b".
                // Without a space the whole text is the word and the target is empty. A word that
                // does not parse gets no answer.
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
                // A field being edited takes every key, so Escape first ends the edit and only a
                // further press goes back.
                if (InputField* f = scene_->focusedField()) {
                    if (e.text == "Return" || e.text == "KP_Enter" || e.text == "Escape")
                        f->endEdit();
                    else if (e.text == "BackSpace")
                        f->backspace();
                } else if (e.text == "Escape" && focused_) {
                    goBack(*scene_, trace_);
                }
                break;
        }
    }
    queue.clear();
}

void Engine::step() {
    updateClock();
    // A change of the network comes first, so a scene built in this step reads it.
    applyNetworkChanges();
    if (loadPending_) changeScene();
    if (!scene_) {
        // Input without a scene is dropped rather than kept for the first one. The step still
        // counts, but calls from callAtFrame() wait.
        input_.queue().clear();
        ++frame_;
        return;
    }
    updateClock();
    // Start runs ahead of the input, so objects built in this step have been through it before a
    // tap can reach them.
    if (focused_) scene_->runStart();
    handleInput();
    // Tested again because handleInput() may have changed it in this very step.
    if (!focused_) {
        // Time stands still while the app is in the background.
        ++frame_;
        return;
    }
    scene_->runUpdate();
    scene_->runDelayed();
    runRunCalls();
    scene_->runPhysics(deltaTime_);
    scene_->runVisibility();
    scene_->startInstanceSounds();
    if (drawHook_) drawHook_(drawContext_, *this);
    scene_->runEndOfFrame();
    scene_->flushDestroyed();
    // Reached only by full steps, so scene time leaves out those without focus, while frame_
    // counts them.
    ++sceneSteps_;
    ++frame_;
}

}  // namespace qv
