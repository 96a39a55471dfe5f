#pragma once
#include <cstddef>
#include <string_view>

#include "platform/bound_call.hpp"
#include "platform/handle.hpp"
#include "platform/routine.hpp"

namespace qv {

class Engine;
class GameObject;
class Scene;
class Transform;

// The base of every game behaviour. Override only the callbacks you need.
//
// Contract of the callbacks, in the order the frame calls them:
// - awake(): once, when the object is built in its scene (also for a disabled behaviour), while
//   the object is active. Other objects of the scene may not exist yet: look them up in start().
// - start(): once, before the first update, at the first frame that finds the behaviour enabled
//   on an active object. May create objects; they get their own start later in the same phase.
// - onTap(): the player pressed on this object's collider and it was the front-most one. The
//   pointer position (Input) is the tap's screen point.
// - onApplicationFocus(bool): the window (or the app on a phone) gained or lost focus.
// - update(): every frame while enabled and active.
// - onTriggerEnter(other): a contact of this object's trigger with `other` began in this step's
//   physics. Delivered also while the behaviour is disabled. Changing transforms, enabling and
//   disabling from here is safe; the world is not locked. A step's contacts come in the order
//   they happened (a fast swept body meets the nearest of the shapes it flew past first), and
//   an object that an earlier contact of the step moved by a jump (parked), deactivated,
//   destroyed or whose collider it switched off takes no further contact from that step.
// - onBecameInvisible(): the object's sprite left the camera's view (once per leaving).
// An inactive object gets no callbacks at all. Delayed calls (invoke) and routines of a disabled
// behaviour go on; routines end when the object is deactivated or destroyed, and all of them end
// with the scene.
class Behaviour {
  public:
    virtual ~Behaviour() = default;

    virtual void awake() {}
    virtual void start() {}
    virtual void update() {}
    virtual void onTap() {}
    virtual void onApplicationFocus(bool focused) {}
    virtual void onTriggerEnter(GameObject& other) {}
    virtual void onBecameInvisible() {}

    bool enabled() const { return enabled_; }
    void setEnabled(bool on) {
        if (on == enabled_) return;
        enabled_ = on;
        if (object_) enabledChanged();
    }
    bool started() const { return started_; }
    // Whether this behaviour's class has a tap handler of its own (overrides onTap). Only
    // colliders with an enabled one (or a widget) take taps; the others let them through.
    bool handlesTaps() const { return handlesTaps_; }

    // Whether the behaviour is on an object yet (it is from the moment it is added to one).
    bool attached() const { return object_ != nullptr; }
    GameObject& gameObject() const { return *object_; }
    Transform& transform() const;
    Scene& scene() const;
    Engine& engine() const;

    // Calls this behaviour's own `method` after `seconds` of game time.
    template <class T>
    void invoke(void (T::*method)(), float seconds) {
        BoundCall<> call(static_cast<T*>(this), method);
        scheduleCall(call, seconds);
    }
    // Runs a timed routine owned by this behaviour (it runs at once until its first wait).
    void startRoutine(Routine routine);

    // Engine side.
    void attach(GameObject* object, bool handlesTaps, std::size_t index) {
        object_ = object;
        handlesTaps_ = handlesTaps;
        index_ = index;
    }
    void markStarted() { started_ = true; }
    // Its place among its object's behaviours, which is the order they start in.
    std::size_t index() const { return index_; }
    // On the scene's list of behaviours that may start (not started, and enabled on an active
    // object when put there).
    bool waiting() const { return waiting_; }
    void setWaiting(bool on) { waiting_ = on; }

  private:
    void scheduleCall(BoundCall<> call, float seconds);
    void enabledChanged();

    GameObject* object_ = nullptr;
    bool enabled_ = true;
    bool started_ = false;
    bool handlesTaps_ = false;
    bool waiting_ = false;
    std::size_t index_ = 0;
};

}  // namespace qv
