/*
 * Fills a scene for the window tests from one static table of sprites, then adds the header bar,
 * three labels, a dropdown and an input field on top of it. The tests read the same table through
 * showcaseSprites() to learn where each picture lies and in which colour, so moving or recolouring
 * an entry moves the check with it. The star field is kept out of the table and can also be built
 * alone, at a chosen height.
 */
#include "showcase_scene.hpp"

#include <cmath>

#include "art/pictures.hpp"
#include "platform/game_object.hpp"

namespace qv::sdl::testing {

namespace {

constexpr Vec3 kDot{0, 0.2f, 0};
constexpr Vec3 kSquareAt{-3.0f, 1.2f, 0};
constexpr Vec3 kDiamondAt{3.0f, 1.4f, 0};
constexpr Color kRay{0.75f, 0.95f, 1.0f, 1};

// A bullet part of the way from the dot to its target, turned the way the game turns it: its
// picture runs along its own (1, 1) diagonal, so it is turned 45 degrees less than its flight.
ShowcaseSprite bulletTowards(Vec3 target, float part) {
    float dx = target.x - kDot.x, dy = target.y - kDot.y;
    // atan2 keeps the quadrant, which the bullet flying left needs. Towards the square, dx is -3
    // and dy is 1, giving about 161.6 degrees and a rotation of about 116.6; a plain arctangent of
    // dy/dx would give -18.4 and point it the other way.
    float angle = std::atan2(dy, dx) / degToRad;
    return {pictures::rayBullet,
            {kDot.x + dx * part, kDot.y + dy * part, 0},
            {0.57f, 0.57f},
            angle - 45,
            kRay,
            4};
}

// The dot has to stay first, because the test takes entry 0 for it. The panel has order 5 and the
// medals lying on it 6. Buttons stand 0.88 apart and are 0.7 wide, leaving gaps of 0.18.
const ShowcaseSprite kSprites[] = {
    {pictures::dot, kDot, {0.5f, 0.5f}, 25, {1, 1, 1, 1}, 10},
    {pictures::square, kSquareAt, {0.5f, 0.5f}, 20, kOrange, 3},
    {pictures::diamond, kDiamondAt, {0.5f, 0.5f}, 0, kSkyBlue, 3},
    {pictures::circle, {-2.5f, -1.2f, 0}, {0.5f, 0.5f}, 0, kPurple, 3},
    {pictures::triangle, {2.6f, -1.0f, 0}, {0.5f, 0.5f}, -15, kYellow, 3},
    {pictures::tutorialSquare, {-5.3f, 0.4f, 0}, {0.6f, 0.6f}, 0, kOrange, 3},
    bulletTowards(kSquareAt, 0.45f),
    bulletTowards(kDiamondAt, 0.62f),
    {pictures::explosion, {-4.3f, -0.7f, 0}, {1.0f, 1.0f}, 0, {1.0f, 0.72f, 0.28f, 1}, 5},
    {pictures::hitEffect, {4.8f, -0.4f, 0}, {1.2f, 1.2f}, 0, {1, 1, 1, 1}, 5},
    {pictures::panel, {-3.9f, -2.75f, 0}, {4.6f, 1.2f}, 0, {0.12f, 0.14f, 0.3f, 0.78f}, 5},
    {pictures::medalBronze, {-5.4f, -2.75f, 0}, {0.8f, 0.8f}, 0, {1, 1, 1, 1}, 6},
    {pictures::medalSilver, {-3.9f, -2.75f, 0}, {0.8f, 0.8f}, 0, {1, 1, 1, 1}, 6},
    {pictures::medalGold, {-2.4f, -2.75f, 0}, {0.8f, 0.8f}, 0, {1, 1, 1, 1}, 6},
    {pictures::buttonPlay, {0.6f, -2.75f, 0}, {0.7f, 0.7f}, 0, kGreen, 6},
    {pictures::buttonSong, {1.48f, -2.75f, 0}, {0.7f, 0.7f}, 0, kPurple, 6},
    {pictures::buttonLeaderboard, {2.36f, -2.75f, 0}, {0.7f, 0.7f}, 0, kBlue, 6},
    {pictures::buttonShare, {3.24f, -2.75f, 0}, {0.7f, 0.7f}, 0, kSkyBlue, 6},
    {pictures::buttonRate, {4.12f, -2.75f, 0}, {0.7f, 0.7f}, 0, kOrange, 6},
    {pictures::buttonWebsite, {5.0f, -2.75f, 0}, {0.7f, 0.7f}, 0, kBlue, 6},
    {pictures::buttonBack, {5.88f, -2.75f, 0}, {0.7f, 0.7f}, 0, kVermillion, 6},
};

void addStarField(Scene& scene, float y) {
    GameObject& stars = scene.createObject("Stars");
    stars.transform().setPosition({0, y, 0});
    // The height of 6.5 is also the distance after which the test expects the sky to repeat.
    stars.addSprite(pictures::starField, {12.8f, 6.5f}, {1, 1, 1, 1}, -100);
}

void addLabel(Scene& scene, std::string_view text, std::string_view font, Vec3 at, bool rtl) {
    GameObject& o = scene.createObject("Label");
    o.transform().setPosition(at);
    TextLabel& label = o.addText(text, 40, {1, 1, 1, 1});
    label.fontName = font;
    label.rightToLeft = rtl;
}

}  // namespace

std::span<const ShowcaseSprite> showcaseSprites() {
    return kSprites;
}

void buildStarFieldAt(Scene& scene, float y) {
    addStarField(scene, y);
}

void buildShowcase(Scene& scene) {
    addStarField(scene, -1.3f);
    for (const ShowcaseSprite& s : kSprites) {
        GameObject& o = scene.createObject(s.picture.name);
        o.transform().setPosition(s.position);
        o.transform().setRotation(s.rotation);
        o.addSprite(s.picture, s.size, s.color, s.order);
    }

    GameObject& bar = scene.createObject("Bar");
    bar.transform().setPosition(kBarCentre);
    // Centred at 2.85 and 1.5 tall, the bar covers y from 2.1 to 3.6. The test compares the sky at
    // 2.25, inside it, with that at 1.95, just below.
    bar.addImage({0.01f, 0.02f, 0.07f, 0.6f}, false).size = kBarSize;

    // The test looks for white text at the x of these three labels, and finds the Arabic one by
    // its right-to-left flag.
    addLabel(scene, kLatin, "NotoSans-Bold SDF", {-4.6f, 2.85f, 0}, false);
    addLabel(scene, kArabic, "NotoNaskhArabic-Bold SDF", kArabicAt, true);
    addLabel(scene, kDevanagari, "NotoSansDevanagari-Bold SDF", {2.0f, 2.85f, 0}, false);

    GameObject& language = scene.createObject("Language");
    language.transform().setPosition(kDropdownAt);
    Dropdown& d = language.addDropdown();
    // The test samples the third row of the open list, so at least three options are needed.
    d.options = {"English", "\u0627\u0644\u0639\u0631\u0628\u064A\u0629",
                 "\u0939\u093F\u0928\u094D\u0926\u0940"};
    d.size = {2.6f, 0.5f};
    d.tints[Dropdown::Normal] = {0.16f, 0.2f, 0.4f, 1};
    d.tints[Dropdown::Highlighted] = {0.22f, 0.28f, 0.52f, 1};
    d.tints[Dropdown::Pressed] = {0.2f, 0.25f, 0.48f, 1};
    d.tints[Dropdown::Selected] = {0.35f, 0.47f, 0.85f, 1};
    // The collider is given the widget's own size, so the size must be set before this call.
    language.addBoxCollider(d.size);

    GameObject& name = scene.createObject("Name");
    name.transform().setPosition(kFieldAt);
    InputField& f = name.addInputField();
    f.size = {2.6f, 0.5f};
    f.placeholder = "Your name";
    f.fontSize = 24;
    name.addBoxCollider(f.size);
}

}  // namespace qv::sdl::testing
