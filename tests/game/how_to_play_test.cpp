// The first-play tutorial: the panel's tap releases the game and fires the first bullet; later
// plays switch the tutorial off as the scene starts.
#include "game/how_to_play.hpp"

#include <gtest/gtest.h>

#include "art/pictures.hpp"
#include "game/dot_and_time_controller.hpp"
#include "scene_pieces.hpp"
#include "shapes/ray_bullet.hpp"
#include "shapes/stars_controller.hpp"
#include "support/engine_fixture.hpp"
#include "support/test_layers.hpp"

namespace qv {
namespace {

using testing::hasField;
using testing::quoted;

// Builds a small game scene with the star field, dot, tutorial panel, target square and tap
// labels, then taps it at screen points. On a first play the star field's collider is off until
// the panel is tapped; that tap removes the labels, turns the star field on and fires a bullet if
// the dot is visible. On later plays the count of plays alone switches the tutorial off while the
// scene opens. Input is queued, so each tap needs a step before its effects can be read.
void bulletTemplate(GameObject& o) {
    o.setTag("rayBullet");
    o.setLayer(testing::GameLayers(o.scene()).bullet);
    o.addSprite(pictures::rayBullet, {0.6f, 0.6f}, {});
    o.addBoxCollider({0.1f, 0.8f});
    o.addAudio(ClipId{34, "raySound"}, false);
    o.addBehaviour<rayBullet>();
}

// At 1920 x 1080 the view is 12.8 x 7.2 units, 150 pixels a unit, centred on (960, 540).
constexpr Vec3 panelAt{2, -2, 0};
// Screen y grows upwards, so the panel at (2, -2) lies at (960 + 300, 540 - 300) = (1260, 240).
constexpr float panelScreenX = 960 + 150 * 2, panelScreenY = 540 - 150 * 2;

void tutorialScene(Scene& scene) {
    // As in the game: the dot's trigger meets only shapes and the tutorial square.
    const int dotLayer = testing::GameLayers(scene).centerdot;
    // The star field's 13 x 13 box covers the dot, and bullets start there. If these layers met
    // the dot's trigger, contacts other than shapes would reach it.
    scene.setLayerCollision(testing::GameLayers(scene).ui, dotLayer, false);
    scene.setLayerCollision(testing::GameLayers(scene).bullet, dotLayer, false);
    GameObject& stars = scene.createObject("stars");
    stars.setLayer(testing::GameLayers(stars.scene()).ui);
    stars.addSprite(pictures::starField, {13, 13}, {}, -10);
    stars.addBoxCollider({13, 13});
    auto& field = stars.addBehaviour<StarsController>();
    field.rayBullet = bulletTemplate;
    field.hitEffect = testing::hitEffectTemplate;

    testing::addDot(scene);

    GameObject& panel = scene.createObject("HowToPlay");
    panel.setTag("HowToPlay");
    panel.addSprite(pictures::panel, {3, 1.5f}, {}, 10);
    panel.addBoxCollider({3, 1.5f});
    panel.transform().setPosition(panelAt);
    panel.addBehaviour<HowToPlay>();

    testing::addToucher(scene, {-3, 2, 0});  // the tutorial square, off the first bullet's way
    for (const char* tag : {"tapLeft", "tapRight"}) {
        GameObject& label = scene.createObject(tag);
        label.setTag(tag);
        label.addText("Tap", 30);
    }
}

class HowToPlayTest : public ::testing::Test {
  protected:
    Scene& open(int plays) {
        f.store.setInt("plays", plays);
        Scene& s = f.open("game", tutorialScene);
        // The panel is found by name in the full object list, because a later play deactivates it
        // during the open and a search by tag then returns null.
        for (auto& o : s.objects())
            if (o->name() == "HowToPlay") panel = o.get();
        dot = s.findWithTag("centerdot");
        return s;
    }
    testing::EngineFixture f;
    GameObject* panel = nullptr;
    GameObject* dot = nullptr;
};

TEST_F(HowToPlayTest, AFirstPlayWaitsAndOnlyThePanelTakesTaps) {
    Scene& s = open(0);
    f.steps(30);
    // With this collider off, a tap on the stars cannot fire before the tutorial is done.
    EXPECT_FALSE(StarsController::starsBoxCollider(*f.engine)->enabled());
    // A tap beside the panel finds no collider and fires nothing.
    f.engine->input().tap(200, 900);
    // The tap at (200, 900) is about (-5.1, 2.4) in the world: inside the star field but far from
    // the panel, which spans x 0.5 to 3.5.
    f.steps(1);
    EXPECT_TRUE(f.events("bullet").empty());
    EXPECT_FALSE(HowToPlay::tapped(*f.engine));
    EXPECT_NE(s.findWithTag("tapLeft"), nullptr);
    EXPECT_NE(s.findWithTag("HowToPlaySquare"), nullptr);
    EXPECT_EQ(s.findWithTag("clock")->text()->text, "start");
}

TEST_F(HowToPlayTest, TheTapReleasesTheGameAndFiresTowardThePoint) {
    Scene& s = open(0);
    f.steps(30);
    f.engine->input().tap(panelScreenX, panelScreenY);
    f.steps(1);

    EXPECT_TRUE(HowToPlay::tapped(*f.engine));
    EXPECT_TRUE(panel->activeSelf()) << "the panel object stays";
    // Only the sprite and collider are switched off here, unlike a later play, where the whole
    // object goes inactive.
    EXPECT_FALSE(panel->sprite()->enabled());
    EXPECT_FALSE(panel->collider()->enabled());
    EXPECT_EQ(s.findWithTag("tapLeft"), nullptr);
    EXPECT_EQ(s.findWithTag("tapRight"), nullptr);
    EXPECT_NE(s.findWithTag("HowToPlaySquare"), nullptr) << "the first target stays";
    EXPECT_TRUE(StarsController::starsBoxCollider(*f.engine)->enabled());

    auto taps = f.events("tutorial_tap");
    ASSERT_EQ(taps.size(), 1u);
    EXPECT_TRUE(hasField(taps[0], "fires", "true"));
    auto shots = f.events("bullet");
    ASSERT_EQ(shots.size(), 1u);
    // From the dot at the origin to (2, -2) is equally far right and down, hence -45 degrees.
    EXPECT_TRUE(hasField(shots[0], "angle", "-45"));

    // The dot's next frame starts the clock at "0".
    f.steps(1);
    EXPECT_EQ(s.findWithTag("clock")->text()->text, "0");

    // The panel cannot be tapped twice: the star field takes the tap now.
    f.engine->input().tap(panelScreenX, panelScreenY);
    f.steps(1);
    EXPECT_EQ(f.events("tutorial_tap").size(), 1u);
    // The same point now fires through the star field, so the bullets go up to two while the
    // tutorial taps stay at one.
    EXPECT_EQ(f.events("bullet").size(), 2u);
}

TEST_F(HowToPlayTest, NoBulletOnceTheDotIsHidden) {
    open(0);
    // A hidden dot is the state a finished game leaves. The tap must still release the tutorial,
    // but without a shot.
    dot->sprite()->setEnabled(false);
    f.engine->input().tap(panelScreenX, panelScreenY);
    f.steps(1);
    EXPECT_TRUE(HowToPlay::tapped(*f.engine));
    EXPECT_TRUE(StarsController::starsBoxCollider(*f.engine)->enabled());
    EXPECT_TRUE(hasField(testing::firstLine(f.events("tutorial_tap")), "fires", "false"));
    EXPECT_TRUE(f.events("bullet").empty());
}

TEST_F(HowToPlayTest, LaterPlaysSwitchTheTutorialOffAtOnce) {
    Scene& s = open(3);
    // No step is run first: the tagged objects must already be out of reach when the open returns.
    for (const char* tag : {"HowToPlay", "HowToPlaySquare", "tapLeft", "tapRight"})
        EXPECT_EQ(s.findWithTag(tag), nullptr) << tag;
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_TRUE(StarsController::starsBoxCollider(*f.engine)->enabled());
    EXPECT_EQ(s.findWithTag("clock")->text()->text, "0");
    // The flag records a real tap only. Later plays run with it false, so it cannot serve alone as
    // the sign that the game has begun.
    EXPECT_FALSE(HowToPlay::tapped(*f.engine));
}

}  // namespace
}  // namespace qv
