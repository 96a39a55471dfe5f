/*
 * Places a pooled shape for a new flight, looks up what the shapes share and turns a tap on one
 * into a shot.
 */
#include "shapes/shape_behaviour.hpp"

#include "gamecore/preference_keys.hpp"
#include "platform/engine.hpp"
#include "platform/scene.hpp"
#include "platform/services/preference_store.hpp"
#include "shapes/tap_handler.hpp"

namespace qv {

void ShapeBehaviour::activate(Vec3 at) {
    setEnabled(true);
    // Goes through transform(), not myTransform, because the first activation runs before start
    // has filled that pointer.
    transform().setPosition(at);
    transform().setRotation(0.0f);
    xconstant = at.x;
    yconstant = at.y;
    // Comes last, so the kind prepares with the new spawn point already stored.
    prepareFlight(at);
}

void ShapeBehaviour::onTap() {
    fireRayBulletAtPointer(engine(), centerdot, cam);
}

void ShapeBehaviour::startShape() {
    if (!cam) cam = &scene().mainCamera();
    plays = engine().services().prefs->getInt(prefs::plays, 0);
    myTransform = &transform();
    centerdot = scene().findWithTag("centerdot");
}

std::optional<int> poolSlot(GameObject& shape) {
    if (!shape.compareTag("square") && !shape.compareTag("diamond") &&
        !shape.compareTag("circle") && !shape.compareTag("triangle"))
        return std::nullopt;
    if (auto* b = shape.getBehaviour<ShapeBehaviour>()) return b->slot;
    return std::nullopt;
}

}  // namespace qv
