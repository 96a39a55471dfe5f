#include "shapes/tap_handler.hpp"

#include "platform/engine.hpp"
#include "platform/scene.hpp"
#include "shapes/ray_bullet.hpp"
#include "shapes/stars_controller.hpp"

namespace qv {

void fireRayBulletAtPointer(Engine& engine, GameObject* centerdot, Camera* cam) {
    // The game-over sequence hides the dot's sprite; from then on taps are only taps.
    if (!centerdot) return;
    SpriteRenderer* dotSprite = centerdot->sprite();
    if (!dotSprite || !dotSprite->enabled()) return;

    rayBullet* bullet = StarsController::getRayBullet(engine);
    if (!bullet) return;

    if (!cam) cam = &engine.scene()->mainCamera();
    Vec3 worldMousePosition = cam->screenToWorld(engine.input().pointerPosition());
    bullet->setDirection(worldMousePosition);
}

}  // namespace qv
