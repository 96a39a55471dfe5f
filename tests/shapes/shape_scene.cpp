/*
 * Assembles the objects that the shape and weapon tests run against. A scene builder first sets
 * which layers may meet and adds the dot; the weapon scene then adds a star field, whose
 * controller receives the bullet and explosion templates for its pools. The shape templates share
 * one body and differ in tag and behaviour. The last two helpers work on a scene that is already
 * open.
 */
#include "shape_scene.hpp"

#include <cstdlib>

#include "art/pictures.hpp"
#include "game/dot_and_time_controller.hpp"
#include "music/clips.hpp"
#include "shapes/circle.hpp"
#include "shapes/diamond.hpp"
#include "shapes/ray_bullet.hpp"
#include "shapes/square.hpp"
#include "shapes/stars_controller.hpp"
#include "shapes/triangle.hpp"

namespace qv::testing {

void applyCollisionMatrix(Scene& scene) {
    GameLayers l(scene);
    const int all[] = {0, l.centerdot, l.shape, l.bullet};
    // Clears each pair, a layer with itself included, before the two wanted pairs are switched on;
    // run afterwards, this loop would wipe them out.
    for (int a : all)
        for (int b : all) scene.setLayerCollision(a, b, false);
    scene.setLayerCollision(l.shape, l.centerdot, true);
    scene.setLayerCollision(l.shape, l.bullet, true);
}

GameObject& addCenterdot(Scene& scene) {
    GameObject& dot = scene.createObject("centerdot");
    dot.setTag("centerdot");
    dot.setLayer(GameLayers(dot.scene()).centerdot);
    dot.addSprite(pictures::dot, {0.5f, 0.5f}, {});
    dot.addCircleCollider(0.25f);
    return dot;
}

StarsController& addStarField(Scene& scene) {
    GameObject& stars = scene.createObject("stars");
    stars.setTag("stars");
    stars.addSprite(pictures::starField, {12.8f, 13.7f}, {}, -10);
    stars.addBoxCollider({40, 40});
    auto& controller = stars.addBehaviour<StarsController>();
    // The pools are filled when the controller starts, so both templates must be set before its
    // first frame.
    controller.rayBullet = rayBulletTemplate;
    controller.hitEffect = explosionTemplate;
    return controller;
}

void rayBulletTemplate(GameObject& object) {
    object.setTag("rayBullet");
    object.setLayer(GameLayers(object.scene()).bullet);
    object.addSprite(pictures::rayBullet, {0.8f, 0.08f}, {}, 5);
    // Swept, because at 30 steps a second a bullet moves 2.8 units a step and would otherwise jump
    // over a 0.5 unit square.
    object.addBoxCollider({0.8f, 0.08f}).swept = true;
    object.addAudio(clips::rayShot, false);
    object.addBehaviour<rayBullet>();
}

void explosionTemplate(GameObject& object) {
    object.setTag("explosion");
    object.addSprite(pictures::explosion, {0.8f, 0.8f}, {});
}

namespace {
// Circles and triangles get this square picture and box as well.
void shapeBody(GameObject& object, std::string_view tag) {
    object.setTag(tag);
    object.setLayer(GameLayers(object.scene()).shape);
    object.addSprite(pictures::square, {0.5f, 0.5f}, {}, 1);
    object.addBoxCollider({0.5f, 0.5f});
}
}  // namespace

void squareTemplate(GameObject& object) {
    shapeBody(object, "square");
    object.addBehaviour<Square>();
}
void diamondTemplate(GameObject& object) {
    shapeBody(object, "diamond");
    object.addBehaviour<Diamond>();
}
void circleTemplate(GameObject& object) {
    shapeBody(object, "circle");
    object.addBehaviour<Circle>();
}
void triangleTemplate(GameObject& object) {
    shapeBody(object, "triangle");
    object.addBehaviour<Triangle>();
}

void dotScene(Scene& scene) {
    applyCollisionMatrix(scene);
    addCenterdot(scene);
}

void weaponScene(Scene& scene) {
    dotScene(scene);
    addStarField(scene);
}

void setGameTime(EngineFixture& f, float seconds) {
    // The next frame runs at the scene time read now.
    DotAndTimeController::timeUntilHowToPlayClicked(*f.engine) =
        f.engine->timeSinceLevelLoad() - seconds;
}

Vec3 screenOf(Scene& scene, Vec3 world) {
    return scene.mainCamera().worldToScreen(world);
}

}  // namespace qv::testing
