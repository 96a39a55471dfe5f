#pragma once

namespace qv {

class GameObject;

// The objects the game scene makes while it plays: the four shapes, the ray bullet, the
// explosion of a hit and the hit effect at the end of a game.
void buildSquare(GameObject& o);
void buildDiamond(GameObject& o);
void buildCircle(GameObject& o);
void buildTriangle(GameObject& o);
void buildRayBullet(GameObject& o);
void buildExplosion(GameObject& o);
void buildHitEffect(GameObject& o);

// Physics layers of the game scene. The dot meets only shapes (and the tutorial square, which
// lies on the shapes' layer); bullets meet only shapes; shapes do not meet shapes and bullets do
// not meet bullets, so pooled objects parked on top of each other stay quiet. The interface layer
// (star field, tutorial panel) meets nothing and only takes taps.
class Scene;
struct GameLayers {
    int centerdot, shape, bullet, ui;
    // The scene's engine's indices of the four, named on first use.
    static GameLayers get(Scene& scene);
};

// Turns every pair of the game's layers off: menus meet nothing (their buttons only take
// taps), and the game scene turns on the two pairs it needs.
void separateAllLayers(Scene& s);
// The still star field behind a menu screen, `alpha` dimming it behind the title.
void addMenuStarField(Scene& s, float alpha);

}  // namespace qv
