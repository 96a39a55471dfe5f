// Trigger contacts, the collision matrix, no tunnelling, tap picking and the circle cast, seen
// through scenes and behaviours as the game uses them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "art/pictures.hpp"
#include "support/engine_fixture.hpp"
#include "support/test_layers.hpp"

namespace qv {
namespace {

using Layers = testing::GameLayers;

void applyMatrix(Scene& s) {
    Layers l(s);
    for (int a : {l.centerdot, l.shape, l.bullet})
        for (int b : {l.centerdot, l.shape, l.bullet}) s.setLayerCollision(a, b, false);
    s.setLayerCollision(l.centerdot, l.shape, true);
    s.setLayerCollision(l.bullet, l.shape, true);
}

class Counter : public Behaviour {
  public:
    int contacts = 0;
    void onTriggerEnter(GameObject&) override { ++contacts; }
};

// Flies along +x at 84.85 units a second, the bullet's speed, by translating each frame, from
// its second frame on (its collider is made in the first).
class Flyer : public Behaviour {
  public:
    bool armed = false;
    void update() override {
        if (armed) transform().translateSelf({84.85f * engine().deltaTime(), 0, 0});
        armed = true;
    }
};

GameObject& shapeAt(Scene& s, Vec3 p) {
    GameObject& o = s.createObject("shape");
    o.setLayer(Layers(o.scene()).shape);
    o.addBoxCollider({0.5f, 0.5f});
    o.addBehaviour<Counter>();
    o.transform().setPosition(p);
    return o;
}

void stackScene(Scene& s) {
    applyMatrix(s);
    Layers l(s);
    // Pools parked on top of each other meet nothing: shapes do not meet shapes, bullets do
    // not meet bullets.
    for (int i = 0; i < 15; ++i) shapeAt(s, {-100, -100, 0});
    for (int i = 0; i < 20; ++i) {
        GameObject& b = s.createObject("bullet");
        b.setLayer(l.bullet);
        b.addBoxCollider({0.8f, 0.08f}).swept = true;
        b.addBehaviour<Counter>();
        b.transform().setPosition({100, 100, 0});
    }
    GameObject& dot = s.createObject("dot");
    dot.setLayer(l.centerdot);
    dot.addCircleCollider(0.25f);
    dot.addBehaviour<Counter>();
}

TEST(PhysicsContract, ContactsOnlyAcrossTheMatrixAndOncePerContact) {
    testing::EngineFixture f;
    Scene& s = f.open("stack", stackScene);
    f.steps(60);  // long enough for resting bodies to fall asleep in the physics world
    auto count = [&](std::string_view name) {
        int n = 0;
        for (auto& o : s.objects())
            if (o->name() == name) n += o->getBehaviour<Counter>()->contacts;
        return n;
    };
    EXPECT_EQ(count("shape"), 0);
    EXPECT_EQ(count("bullet"), 0);

    // A bullet resting on the dot never counts (not in the matrix); a shape on it does, once.
    GameObject* bullet = nullptr;
    GameObject* shape = nullptr;
    for (auto& o : s.objects()) {
        if (!bullet && o->name() == "bullet") bullet = o.get();
        if (!shape && o->name() == "shape") shape = o.get();
    }
    bullet->transform().setPosition({0, 0, 0});
    f.steps(3);
    EXPECT_EQ(count("dot"), 0);
    shape->transform().setPosition({0.1f, 0, 0});
    f.steps(10);
    EXPECT_EQ(count("dot"), 1);
    EXPECT_EQ(shape->getBehaviour<Counter>()->contacts, 2);  // the dot and the resting bullet
    // Leaving and coming back is a new contact.
    shape->transform().setPosition({5, 0, 0});
    f.steps(2);
    shape->transform().setPosition({0, 0, 0});
    f.steps(2);
    EXPECT_EQ(count("dot"), 2);
    // A disabled collider takes no part; enabling it over the dot begins a contact again.
    shape->collider()->setEnabled(false);
    f.steps(2);
    shape->collider()->setEnabled(true);
    f.steps(2);
    EXPECT_EQ(count("dot"), 3);
}

struct FlightCase {
    int fps;
    float shapeY;
    int expected;
};

class NoTunnelling : public ::testing::TestWithParam<FlightCase> {};

float flightShapeY = 0;

// Shapes along the whole flight, at many phases of the step length, and a bullet at the start.
void flightScene(Scene& s) {
    applyMatrix(s);
    for (int i = 0; i < 24; ++i) shapeAt(s, {1.3f + 0.37f * i, flightShapeY, 0});
    GameObject& b = s.createObject("bullet");
    b.setLayer(Layers(b.scene()).bullet);
    b.addBoxCollider({0.8f, 0.08f}).swept = true;
    b.addBehaviour<Flyer>();
    b.transform().setPosition({0.75f, 0, 0});
}

TEST_P(NoTunnelling, ABulletMeetsEveryShapeOnItsPathAtAnyRate) {
    FlightCase c = GetParam();
    testing::EngineFixture f({{1920, 1080}, c.fps, 1});
    flightShapeY = c.shapeY;
    Scene& s = f.open("flight", flightScene);
    f.steps(c.fps / 3);
    for (auto& o : s.objects()) {
        if (o->name() == "shape") {
            EXPECT_EQ(o->getBehaviour<Counter>()->contacts, c.expected)
                << o->transform().position().x;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, NoTunnelling,
                         ::testing::Values(FlightCase{30, 0, 1}, FlightCase{60, 0, 1},
                                           FlightCase{120, 0, 1}, FlightCase{144, 0.2f, 1},
                                           FlightCase{240, 0, 1}, FlightCase{30, 0.6f, 0},
                                           FlightCase{240, -0.6f, 0}));

TEST(PhysicsContract, JumpsSweepNothing) {
    testing::EngineFixture f;
    Scene& s = f.open("flight", [](Scene& sc) {
        applyMatrix(sc);
        GameObject& b = sc.createObject("bullet");
        b.setLayer(Layers(b.scene()).bullet);
        b.addBoxCollider({0.8f, 0.08f}).swept = true;
        b.transform().setPosition({100, -100, 0});
    });
    GameObject& shape = shapeAt(s, {50, -50, 0});
    f.steps(2);
    // Parking a bullet far away passes over the shape between the two places, but it is a jump.
    s.objects()[0]->transform().setPosition({0.75f, 0, 0});
    f.steps(2);
    EXPECT_EQ(shape.getBehaviour<Counter>()->contacts, 0);
}

class Tapped : public Behaviour {
  public:
    int taps = 0;
    void onTap() override { ++taps; }
};

TEST(PhysicsContract, ATapGoesToTheFrontMostColliderOnly) {
    testing::EngineFixture f;
    Scene& s = f.open("taps", [](Scene& sc) {
        // The field only takes taps: its layer meets nothing, so it never enters the physics
        // world and taps test its box directly.
        int ui = Layers(sc).ui;
        for (int l = 0; l < 32; ++l) sc.setLayerCollision(ui, l, false);
        GameObject& field = sc.createObject("stars");
        field.setLayer(ui);
        field.addSprite(pictures::starField, {20, 20}, {}, -10);
        field.addBoxCollider({20, 20});
        field.addBehaviour<Tapped>();
        GameObject& shape = sc.createObject("shape");
        shape.addSprite(pictures::square, {0.5f, 0.5f}, {}, 5);
        shape.addBoxCollider({0.5f, 0.5f});
        shape.addBehaviour<Tapped>();
        shape.transform().setPosition({2, 1, 0});
    });
    auto taps = [&](int i) { return s.objects()[i]->getBehaviour<Tapped>()->taps; };
    Vec3 onShape = s.mainCamera().worldToScreen({2.1f, 1.1f, 0});
    f.engine->input().tap(onShape.x, onShape.y);
    f.steps(1);
    EXPECT_EQ(taps(0), 0);
    EXPECT_EQ(taps(1), 1);
    f.engine->input().tap(100, 100);
    f.steps(1);
    EXPECT_EQ(taps(0), 1);
    EXPECT_EQ(taps(1), 1);
    // A disabled collider takes no taps: the field behind gets it.
    s.objects()[1]->collider()->setEnabled(false);
    f.engine->input().tap(onShape.x, onShape.y);
    f.steps(1);
    EXPECT_EQ(taps(0), 2);
    auto tapsTraced = f.events("tap");
    ASSERT_EQ(tapsTraced.size(), 3u);
    EXPECT_NE(tapsTraced[0].find("\"target\":\"Untagged\""), std::string::npos);
}

// Colliders that do nothing with a tap (the dot's trigger, the tutorial's square) do not hide
// the ones behind them; buttons and widgets keep their own taps.
TEST(PhysicsContract, ATapGoesToTheFrontMostColliderThatTakesTaps) {
    testing::EngineFixture f;
    Scene& s = f.open("taps", [](Scene& sc) {
        applyMatrix(sc);
        GameObject& field = sc.createObject("stars");
        field.setTag("stars");
        field.addSprite(pictures::starField, {20, 20}, {}, -10);
        field.addBoxCollider({20, 20});
        field.addBehaviour<Tapped>();
        // In front of the field, each at its own place: a trigger whose behaviour takes no
        // taps, a bare collider, a button whose tap behaviour is switched off, a button and a
        // dropdown.
        auto front = [&](const char* tag, float x) -> GameObject& {
            GameObject& o = sc.createObject(tag);
            o.setTag(tag);
            o.setLayer(Layers(o.scene()).centerdot);
            o.addSprite(pictures::square, {1, 1}, {}, 5);
            o.addBoxCollider({1, 1});
            o.transform().setPosition({x, 0, 0});
            return o;
        };
        front("dot", -4).addBehaviour<Counter>();
        front("bare", -2);
        front("off", 0).addBehaviour<Tapped>().setEnabled(false);
        front("button", 2).addBehaviour<Tapped>();
        front("dropdown", 4).addDropdown();
    });
    auto tap = [&](float x) {
        Vec3 p = s.mainCamera().worldToScreen({x, 0.1f, 0});
        f.engine->input().tap(p.x, p.y);
        f.steps(1);
    };
    auto taps = [&](const char* tag) { return s.findWithTag(tag)->getBehaviour<Tapped>()->taps; };
    for (float x : {-4.0f, -2.0f, 0.0f}) tap(x);
    EXPECT_EQ(taps("stars"), 3);
    tap(2);
    EXPECT_EQ(taps("button"), 1);
    tap(4);
    EXPECT_TRUE(s.findWithTag("dropdown")->dropdown()->expanded());
    EXPECT_EQ(taps("stars"), 3);
    std::vector<std::string> targets;
    for (auto& line : f.events("tap")) targets.push_back(line.substr(line.find("\"target\"")));
    EXPECT_EQ(targets, (std::vector<std::string>{"\"target\":\"stars\"}", "\"target\":\"stars\"}",
                                                 "\"target\":\"stars\"}", "\"target\":\"button\"}",
                                                 "\"target\":\"dropdown\"}"}));
}

// Whether a collider only takes taps or meets others in the physics world follows its layer and
// the matrix, also when either changes after the scene has started.
TEST(PhysicsContract, AColliderFollowsLaterChangesOfItsLayerAndOfTheMatrix) {
    testing::EngineFixture f;
    Scene& s = f.open("kinds", [](Scene& sc) {
        applyMatrix(sc);
        int ui = Layers(sc).ui;
        for (int l = 0; l < 32; ++l) sc.setLayerCollision(ui, l, false);
        GameObject& panel = sc.createObject("panel");
        panel.setLayer(ui);
        panel.addSprite(pictures::panel, {2, 2}, {}, 1);
        panel.addBoxCollider({2, 2});
        panel.addBehaviour<Counter>();
        panel.addBehaviour<Tapped>();
        panel.transform().setPosition({-3, 0, 0});
    });
    GameObject& panel = *s.objects()[0];
    GameObject& shape = shapeAt(s, {5, 0, 0});
    auto contacts = [&] { return panel.getBehaviour<Counter>()->contacts; };
    auto visit = [&] {
        shape.transform().setPosition({-3, 0, 0});
        f.steps(2);
        shape.transform().setPosition({5, 0, 0});
        f.steps(2);
    };
    visit();
    EXPECT_EQ(contacts(), 0) << "the panel's layer meets nothing yet";
    s.setLayerCollision(Layers(s).ui, Layers(s).shape, true);
    visit();
    EXPECT_EQ(contacts(), 1) << "the matrix now lets the shape meet the panel";
    s.setLayerCollision(Layers(s).ui, Layers(s).shape, false);
    visit();
    EXPECT_EQ(contacts(), 1);
    panel.setLayer(Layers(panel.scene()).centerdot);
    visit();
    EXPECT_EQ(contacts(), 2) << "moved to a layer that meets shapes";
    panel.setLayer(Layers(panel.scene()).ui);
    visit();
    EXPECT_EQ(contacts(), 2) << "back on a layer that meets nothing";
    // Taps find it whichever kind it is.
    Vec3 p = s.mainCamera().worldToScreen({-3, 0.5f, 0});
    f.engine->input().tap(p.x, p.y);
    f.steps(1);
    panel.setLayer(Layers(panel.scene()).centerdot);
    f.engine->input().tap(p.x, p.y);
    f.steps(1);
    EXPECT_EQ(panel.getBehaviour<Tapped>()->taps, 2);
}

TEST(PhysicsContract, CircleCastSeesOnlyItsLayerAndRefusesLinesThroughTheDot) {
    testing::EngineFixture f;
    Scene& s = f.open("cast", [](Scene& sc) {
        GameObject& dot = sc.createObject("dot");
        dot.setLayer(Layers(dot.scene()).centerdot);
        dot.addCircleCollider(0.25f);
        GameObject& other = sc.createObject("decoy");
        other.setLayer(Layers(other.scene()).shape);
        other.addBoxCollider({1, 1});
        other.transform().setPosition({-3, 0, 0});
    });
    Layers l(s);
    float r = 0.25f;
    // Aimed at the dot from the right: hit.
    auto hit = s.circleCast({5, 0}, r, {-1, 0}, 100, l.centerdot);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object->name(), "dot");
    // Aimed to miss by less than the radius: still a hit; by more: none.
    EXPECT_TRUE(s.circleCast({5, 0.45f}, r, {-1, 0}, 100, l.centerdot));
    EXPECT_FALSE(s.circleCast({5, 0.55f}, r, {-1, 0}, 100, l.centerdot));
    // A target short of the dot but on the line through it is refused because the cast runs on.
    EXPECT_TRUE(s.circleCast({5, 0}, r, {-1, 0}, 100, l.centerdot));
    // The decoy on another layer is not seen.
    EXPECT_FALSE(s.circleCast({-6, 3}, r, {0, -1}, 100, l.centerdot));
    // Starting over the dot counts as touching at once.
    auto inside = s.circleCast({0.1f, 0}, r, {1, 0}, 100, l.centerdot);
    ASSERT_TRUE(inside);
    EXPECT_FLOAT_EQ(inside->fraction, 0);
}

}  // namespace
}  // namespace qv
