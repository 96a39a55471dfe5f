#include "shapes/ray_bullet.hpp"

#include <cmath>
#include <optional>

#include "gamecore/game_numbers.hpp"
#include "gamecore/game_time.hpp"
#include "gamecore/preference_keys.hpp"
#include "platform/engine.hpp"
#include "platform/scene.hpp"
#include "platform/services/preference_store.hpp"
#include "shapes/circle.hpp"
#include "shapes/diamond.hpp"
#include "shapes/shape_behaviour.hpp"
#include "shapes/square.hpp"
#include "shapes/stars_controller.hpp"
#include "shapes/tap_handler.hpp"
#include "shapes/triangle.hpp"

namespace qv {

namespace {

template <class Shape>
void disableShape(GameObject& shape) {
    if (Shape* b = shape.getBehaviour<Shape>()) b->setEnabled(false);
}

}  // namespace

void rayBullet::start() {
    raySound = gameObject().audio();
    myTransform = &transform();
    centerdot = scene().findWithTag("centerdot");
    if (!cam) cam = &scene().mainCamera();
    tracePlays();
}

void rayBullet::setDirection(Vec3 worldMousePosition) {
    Transform& t = transform();
    t.rotate(-45.0f);
    t.setPosition({0.75f, 0, 0});
    // Measured from the dot, not from the bullet, so any tapped point works.
    angle =
        float(std::atan2(double(worldMousePosition.y), double(worldMousePosition.x))) * 57.29578f;
    // Swings the bullet out to 0.75 units along the bearing, turned to angle - 45 degrees.
    t.rotateAround({0, 0, 0}, angle);
    direction = Vec3{0, 1, 0} + Vec3{1, 0, 0};
    if (AudioSource* sound = gameObject().audio()) sound->play();

    Vec3 at = t.position();
    engine().trace().event("bullet").field("angle", angle).field("x", at.x).field("y", at.y);
}

void rayBullet::update() {
    myTransform->translateSelf(direction * engine().deltaTime() * 60.0f);
}

void rayBullet::onTap() {
    fireRayBulletAtPointer(engine(), centerdot, cam);
}

void rayBullet::onTriggerEnter(GameObject& other) {
    // A hidden diamond lets the bullet through, and the contact has begun, so it stays through
    // even if the diamond shows again while they overlap.
    if (other.compareTag("diamond")) {
        Diamond* diamond = other.getBehaviour<Diamond>();
        if (!diamond || diamond->hidden) return;
    } else if (!other.compareTag("circle") && !other.compareTag("triangle") &&
               !other.compareTag("square") && !other.compareTag("HowToPlaySquare")) {
        // Other bullets, explosions, the star field: nothing happens.
        return;
    }

    Vec3 at = other.transform().position();
    GameObject* hitEffect = StarsController::getExplosionEffect(engine(), at);
    {
        TraceEvent te = engine().trace().event("hit");
        te.field("tag", other.tag());
        if (std::optional<int> slot = poolSlot(other))
            te.field("slot", *slot);
        else
            te.null("slot");
        te.field("x", at.x).field("y", at.y).field("game_time", gameTime(engine(), tracePlays()));
    }
    returnShapeToPool(other);
    startRoutine(returnExplosionToPool(hitEffect));
    returnRayBulletToPool();
}

void rayBullet::onBecameInvisible() {
    // Also fires once more when a bullet parked after a hit drops out of view; parking it again
    // does no harm.
    returnRayBulletToPool();
}

void rayBullet::returnRayBulletToPool() {
    Transform& t = transform();
    t.setPosition({100, -100, 0});
    t.setRotation(0);
    setEnabled(false);
}

Routine rayBullet::returnExplosionToPool(GameObject* hitEffect) {
    ObjectHandle effect = hitEffect ? hitEffect->handle() : ObjectHandle{};
    co_await waitSeconds(game_numbers::kExplosionSeconds);
    GameObject* e = effect.get();
    if (!e) co_return;
    e->transform().setPosition({100, 100, 0});
    e->transform().setRotation(0);
    e->setActive(false);
}

void rayBullet::returnShapeToPool(GameObject& shape) {
    shape.transform().setPosition({-100, -100, 0});
    shape.transform().setRotation(0);
    // The spawner takes a shape whose behaviour is disabled as free.
    if (shape.compareTag("square")) {
        disableShape<Square>(shape);
    } else if (shape.compareTag("diamond")) {
        disableShape<Diamond>(shape);
    } else if (shape.compareTag("circle")) {
        disableShape<Circle>(shape);
    } else if (shape.compareTag("HowToPlaySquare")) {
        // The one object destroyed during play: the tutorial has a single square.
        shape.scene().destroy(shape);
    } else {
        disableShape<Triangle>(shape);
    }
}

int rayBullet::tracePlays() {
    if (!playsRead) {
        plays = engine().services().prefs->getInt(prefs::plays, 0);
        playsRead = true;
    }
    return plays;
}

}  // namespace qv
