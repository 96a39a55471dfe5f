#include "scenes/game_templates.hpp"

#include "art/pictures.hpp"
#include "music/clips.hpp"
#include "platform/audio_sink.hpp"
#include "platform/engine.hpp"
#include "platform/game_object.hpp"
#include "platform/scene.hpp"
#include "scenes/palette.hpp"
#include "shapes/circle.hpp"
#include "shapes/diamond.hpp"
#include "shapes/ray_bullet.hpp"
#include "shapes/square.hpp"
#include "shapes/triangle.hpp"

namespace qv {

GameLayers GameLayers::get(Scene& scene) {
    Engine& e = scene.engine();
    return {e.layer("centerdot"), e.layer("shape"), e.layer("bullet"), e.layer("ui")};
}

void separateAllLayers(Scene& s) {
    GameLayers l = GameLayers::get(s);
    for (int a : {0, l.centerdot, l.shape, l.bullet, l.ui})
        for (int b : {0, l.centerdot, l.shape, l.bullet, l.ui}) s.setLayerCollision(a, b, false);
}

void addMenuStarField(Scene& s, float alpha) {
    GameObject& stars = s.createObject("Stars");
    stars.setLayer(GameLayers::get(stars.scene()).ui);
    stars.addSprite(pictures::starField, {26, 21}, palette::hex(0xFFFFFF, alpha), -100);
}

namespace {
// Shapes draw above the star field and the bullets, below the interface.
constexpr int shapeOrder = 5, bulletOrder = 4, effectOrder = 6;
constexpr float shapeSize = 0.5f;
}  // namespace

void buildSquare(GameObject& o) {
    o.setTag("square");
    o.setLayer(GameLayers::get(o.scene()).shape);
    o.addSprite(pictures::square, {shapeSize, shapeSize}, palette::square, shapeOrder);
    o.addBoxCollider({shapeSize, shapeSize});
    o.addBehaviour<Square>();
}

void buildDiamond(GameObject& o) {
    o.setTag("diamond");
    o.setLayer(GameLayers::get(o.scene()).shape);
    // A square standing on its corner: its diagonal is the shape's size.
    o.addSprite(pictures::diamond, {shapeSize, shapeSize}, palette::diamond, shapeOrder);
    o.addCircleCollider(shapeSize * 0.4f);
    o.addBehaviour<Diamond>();
}

void buildCircle(GameObject& o) {
    o.setTag("circle");
    o.setLayer(GameLayers::get(o.scene()).shape);
    o.addSprite(pictures::circle, {shapeSize, shapeSize}, palette::circle, shapeOrder);
    o.addCircleCollider(shapeSize * 0.5f);
    o.addBehaviour<Circle>();
}

void buildTriangle(GameObject& o) {
    o.setTag("triangle");
    o.setLayer(GameLayers::get(o.scene()).shape);
    o.addSprite(pictures::triangle, {shapeSize, shapeSize}, palette::triangle, shapeOrder);
    o.addCircleCollider(shapeSize * 0.4f);
    o.addBehaviour<Triangle>();
}

void buildRayBullet(GameObject& o) {
    o.setTag("rayBullet");
    o.setLayer(GameLayers::get(o.scene()).bullet);
    // The ray lies along the picture's own (1, 1) diagonal, 0.8 long: after the launch's -45
    // degree turn it points along its flight.
    o.addSprite(pictures::rayBullet, {0.57f, 0.57f}, palette::bullet, bulletOrder);
    // Swept: the collider covers the whole 1.4 units the bullet flies in a frame, so it cannot
    // jump over a shape between two frames.
    Collider2D& c = o.addCircleCollider(0.12f);
    c.swept = true;
    o.addAudio(clips::rayShot, true).playOnEnable = false;
    o.addBehaviour<rayBullet>();
}

void buildExplosion(GameObject& o) {
    o.setTag("explosion");
    o.addSprite(pictures::explosion, {0.9f, 0.9f}, palette::explosion, effectOrder);
    // Plays each time the pool shows it.
    o.addAudio(clips::explosion, true);
}

void buildHitEffect(GameObject& o) {
    o.setTag("hitEffect");
    o.addSprite(pictures::hitEffect, {1.6f, 1.6f}, palette::hitEffect, effectOrder + 1);
    o.addAudio(clips::explosion, true);
}

}  // namespace qv
