#include "game/how_to_play.hpp"

#include <string_view>

#include "gamecore/preference_keys.hpp"
#include "platform/engine.hpp"
#include "platform/scene.hpp"
#include "platform/services/preference_store.hpp"
#include "shapes/stars_controller.hpp"
#include "shapes/tap_handler.hpp"

namespace qv {

namespace {
void deactivateTagged(Scene& scene, std::string_view tag) {
    if (GameObject* o = scene.findWithTag(tag)) o->setActive(false);
}
}  // namespace

void HowToPlay::start() {
    if (!cam) cam = &scene().mainCamera();
    int plays = engine().services().prefs->getInt(prefs::plays, 0);
    centerdot = scene().findWithTag("centerdot");
    if (plays > 0) {
        // Only the first game on a device has a tutorial; later ones start at once.
        deactivateTagged(scene(), "HowToPlay");
        deactivateTagged(scene(), "HowToPlaySquare");
        deactivateTagged(scene(), "tapLeft");
        deactivateTagged(scene(), "tapRight");
    }
}

void HowToPlay::onTap() {
    tapped(engine()) = true;
    // The panel vanishes and cannot be tapped a second time.
    if (SpriteRenderer* sprite = gameObject().sprite()) sprite->setEnabled(false);
    if (Collider2D* box = gameObject().collider()) box->setEnabled(false);
    deactivateTagged(scene(), "tapLeft");
    deactivateTagged(scene(), "tapRight");
    // From now on a tap on the empty background fires too.
    if (Collider2D* stars = StarsController::starsBoxCollider(engine()).get())
        stars->setEnabled(true);

    Vec3 pointer = engine().input().pointerPosition();
    bool dotShown = centerdot && centerdot->sprite() && centerdot->sprite()->enabled();
    engine()
        .trace()
        .event("tutorial_tap")
        .field("x", pointer.x)
        .field("y", pointer.y)
        .field("fires", dotShown);
    // The tutorial square stands ready as the first target of this bullet.
    if (centerdot) fireRayBulletAtPointer(engine(), centerdot, cam);
}

}  // namespace qv
