#include "game/fade_in.hpp"

#include "platform/engine.hpp"
#include "platform/game_object.hpp"

namespace qv {

namespace {
struct FadeInstance {
    Ref<fadeIn> fade;
};
}  // namespace

Ref<fadeIn>& fadeIn::instance(Engine& engine) {
    return engine.context().get<FadeInstance>().fade;
}

void fadeIn::start() {
    shipDeath = gameObject().audio();
    if (fadeInImage) fadeInImage->setAlpha(0);
    instance(engine()) = Ref<fadeIn>(gameObject().handle(), this);
}

void fadeIn::fadeInGame(Engine& engine) {
    fadeIn* self = instance(engine).get();
    if (!self) return;
    // The sound is set to start its clip when enabled.
    if (self->shipDeath) self->shipDeath->setEnabled(true);
    // The fade ends exactly when loadHome runs, 0.8 s after the contact.
    if (self->fadeInImage) self->fadeInImage->crossFadeAlpha(1.0f, 0.8f);
}

}  // namespace qv
