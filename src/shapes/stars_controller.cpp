/*
 * Builds both weapon pools when the scene starts and lends objects from them, while scrolling the
 * background and turning taps on it into shots. A tap goes to fireRayBulletAtPointer, which comes
 * back here for a bullet; that bullet asks for an explosion when it hits a shape. No list of free
 * objects is kept: lending switches an object on, and rayBullet switches it off again to give it
 * back.
 */
#include "shapes/stars_controller.hpp"

#include "gamecore/game_numbers.hpp"
#include "gamecore/preference_keys.hpp"
#include "gamecore/tutorial_values.hpp"
#include "platform/engine.hpp"
#include "platform/game_object.hpp"
#include "platform/services/preference_store.hpp"
#include "shapes/ray_bullet.hpp"
#include "shapes/tap_handler.hpp"

namespace qv {

std::array<Ref<qv::rayBullet>, StarsController::poolSize> StarsController::rayBulletPool{};
std::array<ObjectHandle, StarsController::poolSize> StarsController::explosionPool{};
Ref<Collider2D> StarsController::starsBoxCollider{};

void StarsController::resetStatics() {
    rayBulletPool.fill({});
    explosionPool.fill({});
    starsBoxCollider.reset();
}

qv::rayBullet* StarsController::getRayBullet() {
    for (const Ref<qv::rayBullet>& slot : rayBulletPool) {
        qv::rayBullet* bullet = slot.get();
        // Passes over slots with no live bullet as well as bullets in flight. With slots 0 and 1
        // flying and slot 2 disabled, slot 2 is handed out.
        if (!bullet || bullet->enabled()) continue;
        // Enabling claims the slot at once, so a second tap in the same frame gets a different
        // bullet.
        bullet->setEnabled(true);
        bullet->transform().setPosition({0, 0, 0});
        bullet->transform().setRotation(0);
        return bullet;
    }
    return nullptr;
}

GameObject* StarsController::getExplosionEffect(Vec3 position) {
    for (ObjectHandle slot : explosionPool) {
        GameObject* effect = slot.get();
        if (!effect || effect->activeSelf()) continue;
        effect->setActive(true);
        effect->transform().setPosition(position);
        effect->transform().setRotation(0);
        return effect;
    }
    return nullptr;
}

void StarsController::start() {
    if (!cam) cam = &scene().mainCamera();
    plays = engine().services().prefs->getInt(prefs::plays, 0);
    centerdot = scene().findWithTag("centerdot");
    spawnPosition = {100, 100, 0};
    rotation = 0;
    myTransform = &transform();

    // A null template ends the loop before its first pass, so no bullets are made.
    for (std::size_t i = 0; rayBullet && i < poolSize; ++i) {
        GameObject& made = scene().instantiate(rayBullet, spawnPosition, rotation);
        qv::rayBullet* bullet = made.getBehaviour<qv::rayBullet>();
        rayBulletPool[i] = Ref<qv::rayBullet>(made.handle(), bullet);
        // Disabled is what marks the slot free; getRayBullet would skip a bullet left enabled.
        if (bullet) bullet->setEnabled(false);
    }
    for (std::size_t i = 0; hitEffect && i < poolSize; ++i) {
        GameObject& made = scene().instantiate(hitEffect, spawnPosition, rotation);
        explosionPool[i] = made.handle();
        made.setActive(false);
    }

    Collider2D* box = gameObject().collider();
    starsBoxCollider = Ref<Collider2D>(gameObject().handle(), box);
    if (box) {
        // Off first, so the state the collider had before does not matter: with plays at 0 it ends
        // off, with 3 it ends on.
        box->setEnabled(false);
        // A first play keeps background taps off until the tutorial's tap.
        if (plays > 0) box->setEnabled(true);
    }
}

void StarsController::update() {
    // Still until the game clock runs: at once on later plays, from the tutorial tap on a first.
    if (plays <= 0 && !HowToPlayValues::tapped) return;
    myTransform->translate(Vec3{0, -10.0f, 0} * engine().deltaTime());
    // The picture repeats with this period, so the jump back is invisible (a 0.65 s cycle).
    if (myTransform->position().y <= -game_numbers::kStarFieldPeriod)
        myTransform->setPosition({0, 0, 0});
}

void StarsController::onTap() {
    fireRayBulletAtPointer(engine(), centerdot, cam);
}

}  // namespace qv
