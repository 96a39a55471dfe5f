/*
 * Fills the bullet and explosion pools when the scene starts, lends out free entries and scrolls
 * the star field downward. The pools sit in the engine's context, so the static getters need only
 * an Engine, which is how the tap handler reaches them. The getters find entries only after start
 * has filled the pools. Nothing here takes an entry back: disabling a bullet or deactivating an
 * explosion is what frees it.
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

namespace {
struct WeaponPools {
    std::array<Ref<qv::rayBullet>, StarsController::poolSize> rayBullets{};
    std::array<ObjectHandle, StarsController::poolSize> explosions{};
    Ref<Collider2D> starsBoxCollider;
};
WeaponPools& pools(Engine& engine) {
    return engine.context().get<WeaponPools>();
}
}  // namespace

std::array<Ref<qv::rayBullet>, StarsController::poolSize>& StarsController::rayBulletPool(
    Engine& engine) {
    return pools(engine).rayBullets;
}

std::array<ObjectHandle, StarsController::poolSize>& StarsController::explosionPool(
    Engine& engine) {
    return pools(engine).explosions;
}

Ref<Collider2D>& StarsController::starsBoxCollider(Engine& engine) {
    return pools(engine).starsBoxCollider;
}

qv::rayBullet* StarsController::getRayBullet(Engine& engine) {
    for (const Ref<qv::rayBullet>& slot : rayBulletPool(engine)) {
        qv::rayBullet* bullet = slot.get();
        // Enabling a bullet is what claims it: with slots 0 and 1 in flight and slot 2 free, this
        // call returns slot 2 and the next one looks further. A slot that yields null is skipped.
        if (!bullet || bullet->enabled()) continue;
        bullet->setEnabled(true);
        bullet->transform().setPosition({0, 0, 0});
        bullet->transform().setRotation(0);
        return bullet;
    }
    return nullptr;
}

GameObject* StarsController::getExplosionEffect(Engine& engine, Vec3 position) {
    for (ObjectHandle slot : explosionPool(engine)) {
        GameObject* effect = slot.get();
        // An active effect counts as taken, so two hits in one frame get different explosions.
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

    WeaponPools& weapon = pools(engine());
    // Inside this class the plain name rayBullet is the template member, so the bullet type needs
    // its qv:: prefix. Without a template the loop makes nothing.
    for (std::size_t i = 0; rayBullet && i < poolSize; ++i) {
        GameObject& made = scene().instantiate(rayBullet, spawnPosition, rotation);
        qv::rayBullet* bullet = made.getBehaviour<qv::rayBullet>();
        weapon.rayBullets[i] = Ref<qv::rayBullet>(made.handle(), bullet);
        // A bullet left enabled would count as in flight and be passed over.
        if (bullet) bullet->setEnabled(false);
    }
    for (std::size_t i = 0; hitEffect && i < poolSize; ++i) {
        GameObject& made = scene().instantiate(hitEffect, spawnPosition, rotation);
        weapon.explosions[i] = made.handle();
        made.setActive(false);
    }

    Collider2D* box = gameObject().collider();
    // Stored even when there is no collider, so a reference from an earlier scene is replaced.
    weapon.starsBoxCollider = Ref<Collider2D>(gameObject().handle(), box);
    if (box) {
        box->setEnabled(false);
        // A first play keeps background taps off until the tutorial's tap.
        if (plays > 0) box->setEnabled(true);
    }
}

void StarsController::update() {
    // Still until the game clock runs: at once on later plays, from the tutorial tap on a first.
    if (plays <= 0 && !HowToPlayValues::tapped(engine())) return;
    // Ten units a second at any frame rate: a 0.02 s frame moves the field down 0.2.
    myTransform->translate(Vec3{0, -10.0f, 0} * engine().deltaTime());
    // The picture repeats with this period, so the jump back is invisible (a 0.65 s cycle).
    if (myTransform->position().y <= -game_numbers::kStarFieldPeriod)
        myTransform->setPosition({0, 0, 0});
}

void StarsController::onTap() {
    fireRayBulletAtPointer(engine(), centerdot, cam);
}

}  // namespace qv
