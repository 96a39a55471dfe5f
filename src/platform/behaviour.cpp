/*
 * Forwards a behaviour's requests to its object and scene. The object pointer is used unchecked,
 * so attach() must come first; setEnabled() tests it itself and changes the flag before the scene
 * hears of it.
 */
#include "platform/behaviour.hpp"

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
