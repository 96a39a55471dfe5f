#include "scenes/game_scene.hpp"

#include "art/pictures.hpp"
#include "game/dot_and_time_controller.hpp"
#include "game/fade_in.hpp"
#include "game/game_controller.hpp"
#include "game/how_to_play.hpp"
#include "layout/kinetic_sprite_scaler.hpp"
#include "layout/label_in_panel.hpp"
#include "layout/tap_left_text_scaler.hpp"
#include "layout/tap_right_text_scaler.hpp"
#include "layout/text_score_scaler_game.hpp"
#include "music/clips.hpp"
#include "platform/audio_sink.hpp"
#include "platform/engine.hpp"
#include "platform/scene.hpp"
#include "scenes/game_templates.hpp"
#include "scenes/localized_text.hpp"
#include "scenes/palette.hpp"
#include "shapes/stars_controller.hpp"

namespace qv {

namespace {

// Interface above the play area: medals, labels and the tutorial; the fade covers everything.
constexpr int starOrder = -100, dotOrder = 10, medalOrder = 40, panelOrder = 50,
              tutorialSquareOrder = 55;

void setCollisionMatrix(Scene& s) {
    GameLayers l = GameLayers::get(s);
    separateAllLayers(s);
    s.setLayerCollision(l.centerdot, l.shape, true);
    s.setLayerCollision(l.bullet, l.shape, true);
}

GameObject& addClock(Scene& s) {
    GameObject& clock = s.createObject("Clock");
    clock.setTag("GameTime");
    clock.transform().setPosition({0, 3.05f, 0});
    TextLabel& label = clock.addText("0", 56, palette::text);
    label.sortingOrder = 120;
    label.changingNumber = true;
    clock.addBehaviour<textScoreScalerGame>();
    return clock;
}

void addDot(Scene& s, TextLabel& clock) {
    GameObject& dot = s.createObject("CenterDot");
    dot.setTag("centerdot");
    dot.setLayer(GameLayers::get(dot.scene()).centerdot);
    dot.addSprite(pictures::dot, {0.5f, 0.5f}, palette::dot, dotOrder);
    // Bullets start 0.75 out and do not meet the dot's layer anyway; shapes touch it at 0.25.
    dot.addCircleCollider(0.25f);
    // One music source per song, in the song list's order, silent until the game enables one.
    dot.reserveAudio(4);
    for (ClipId song : clips::songs) dot.addAudio(song, false, true);
    auto& controller = dot.addBehaviour<DotAndTimeController>();
    controller.gameScoreText = &clock;
    controller.hitEffect = buildHitEffect;
}

void addSpawner(Scene& s) {
    auto& spawner = s.createObject("GameController").addBehaviour<GameController>();
    spawner.square = buildSquare;
    spawner.diamond = buildDiamond;
    spawner.circle = buildCircle;
    spawner.triangle = buildTriangle;
}

void addStarField(Scene& s) {
    GameObject& stars = s.createObject("Stars");
    stars.setTag("Stars");
    stars.setLayer(GameLayers::get(stars.scene()).ui);
    // The picture repeats every 6.5 units; the collider covers any landscape screen from every
    // point of the scroll (the view is 7.2 high and at most about 16 wide).
    stars.addSprite(pictures::starField, {26, 21}, palette::stars, starOrder);
    stars.addBoxCollider({26, 21});
    auto& field = stars.addBehaviour<StarsController>();
    field.rayBullet = buildRayBullet;
    field.hitEffect = buildExplosion;
}

void addMedals(Scene& s) {
    struct M {
        const char* tag;
        PictureId picture;
        ClipId clip;
        Color color;
    } medals[] = {{"Bronze", pictures::medalBronze, clips::medalBronze, palette::bronze},
                  {"Silver", pictures::medalSilver, clips::medalSilver, palette::silver},
                  {"Gold", pictures::medalGold, clips::medalGold, palette::gold}};
    // Left of the clock at the top, inside the view of every screen from 4:3 to 21:9.
    float x = -3.2f;
    for (const M& m : medals) {
        GameObject& o = s.createObject(m.tag);
        o.setTag(m.tag);
        o.transform().setPosition({x, 2.95f, 0});
        // Hidden until earned in this game.
        o.addSprite(m.picture, {0.8f, 0.8f}, m.color, medalOrder).setEnabled(false);
        o.addAudio(m.clip, true).playOnEnable = false;
        o.addBehaviour<kineticSpriteScaler>();
        x += 0.95f;
    }
}

// The tutorial's two instructions, one in each half of its panel. They are authored at 16
// points on labels drawn 1.625 times their size, so a Latin text shows at 26 points; Arabic
// script takes size 20 there, which shows at 32.5, since Naskh reads smaller than Latin at the
// same size.
constexpr float tutorialTextSize = 16, tutorialTextScale = 1.625f;

GameObject& addTutorialText(Scene& s, GameObject& panel, const char* tag, float side,
                            std::string_view key, NotificationAndLocalizationManager* manager) {
    GameObject& o = s.createObject(tag);
    o.setTag(tag);
    o.transform().setPosition({side * 2.35f, -1.85f, 0});
    o.transform().setLocalScale({tutorialTextScale, tutorialTextScale, 1});
    TextLabel& text = addLocalizedText(o, key, tutorialTextSize, palette::text, manager);
    text.sortingOrder = 130;
    // In the middle of its half of the panel and a little narrower than the half, on every
    // screen: a long translation is drawn smaller rather than over the other half or the edge.
    auto& fit = o.addBehaviour<LabelInPanel>();
    fit.panel = panel.handle();
    fit.centreShare = side * 0.25f;
    fit.widthShare = 0.468f;
    return o;
}

void addTutorial(Scene& s, NotificationAndLocalizationManager* manager) {
    GameLayers l = GameLayers::get(s);
    GameObject& panel = s.createObject("HowToPlay");
    panel.setTag("HowToPlay");
    panel.setLayer(l.ui);
    // The labels' scalers move them further down on wider screens; the panel sits a little
    // lower than the labels' 5:3 place so they stay inside it from 4:3 to 21:9.
    panel.transform().setPosition({0, -1.95f, 0});
    panel.addSprite(pictures::panel, {9.4f, 2.2f}, palette::panel, panelOrder);
    panel.addBoxCollider({9.4f, 2.2f});
    panel.addBehaviour<HowToPlay>();
    panel.addBehaviour<kineticSpriteScaler>();

    GameObject& square = s.createObject("HowToPlaySquare");
    square.setTag("HowToPlaySquare");
    square.setLayer(l.shape);
    square.transform().setPosition({3.2f, 1.4f, 0});
    square.addSprite(pictures::tutorialSquare, {0.5f, 0.5f}, palette::square, tutorialSquareOrder);
    square.addBoxCollider({0.5f, 0.5f});

    addTutorialText(s, panel, "tapLeft", -1, "Tap here to begin;\nthen every tap fires a ray",
                    manager)
        .addBehaviour<tapLeftTextScaler>();
    addTutorialText(s, panel, "tapRight", 1, "Don't let any shape\ntouch the dot", manager)
        .addBehaviour<tapRightTextScaler>();
}

void addFade(Scene& s) {
    GameObject& fade = s.createObject("Fade");
    Image& image = fade.addImage({0, 0, 0, 0}, true);
    image.sortingOrder = 1000;
    fade.addAudio(clips::gameOver, false);
    fade.addBehaviour<fadeIn>().fadeInImage = &image;
}

}  // namespace

void buildGameScene(Scene& s) {
    NotificationAndLocalizationManager* manager = addLocalizationIfFirst(s);
    setCollisionMatrix(s);
    addStarField(s);
    TextLabel& clock = *addClock(s).text();
    addDot(s, clock);
    addSpawner(s);
    addMedals(s);
    addTutorial(s, manager);
    addFade(s);
}

}  // namespace qv
