/*
 * Reaches the scene and the engine through the object a behaviour sits on, and hands its routines,
 * delayed calls and enabled changes to that scene, so it must be attached first.
 */
#include "platform/behaviour.hpp"

#include "platform/engine.hpp"
#include "platform/game_object.hpp"
#include "platform/scene.hpp"

namespace qv {

Transform& Behaviour::transform() const {
    return object_->transform();
}
Scene& Behaviour::scene() const {
    return object_->scene();
}
Engine& Behaviour::engine() const {
    return object_->scene().engine();
}

const RoutineClock& routineClockOf(const Behaviour& owner) {
    // Static, so the reference returned for an unattached owner stays valid.
    static constexpr RoutineClock idle{};
    return owner.attached() ? owner.engine().routineClock() : idle;
}

RoutinePool* routinePoolOf(const Behaviour& owner) {
    // Null means the owner has no scene yet.
    return owner.attached() ? &owner.scene().routinePool() : nullptr;
}

void Behaviour::startRoutine(Routine routine) {
    scene().startRoutine(*this, std::move(routine));
}

void Behaviour::enabledChanged() {
    scene().behaviourEnabled(*this, enabled_);
}

void Behaviour::scheduleCall(BoundCall<> call, float seconds) {
    scene().scheduleCall(*this, call, seconds);
}

}  // namespace qv
