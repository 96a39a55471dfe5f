// The ray bullet: its launch, flight, hits and the return of shapes to their pools.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "art/pictures.hpp"
#include "shapes/circle.hpp"
#include "shapes/diamond.hpp"
#include "shapes/square.hpp"
#include "shapes/triangle.hpp"
#include "weapon_fixture.hpp"

namespace qv {
namespace {

using testing::WeaponTest;

// One tap and the shot it must give. The angle is the bearing in degrees, and start is the tapped
// direction scaled to a length of 0.75: (3, 3) is 4.2426 long, so each part becomes 3 / 4.2426 x
// 0.75 = 0.53033.
struct Launch {
    Vec3 tapped;
    float angle;
    Vec3 start;
};

TEST_F(WeaponTest, LaunchesFromBesideTheDotAlongTheBearingOfTheTappedPoint) {
    const Launch launches[] = {
        {{3, 3, 0}, 45, {0.53033f, 0.53033f, 0}},
        {{-2, 0, 0}, 180, {-0.75f, 0, 0}},
        {{0, -3, 0}, -90, {0, -0.75f, 0}},
        // Inside the launch radius, just off the dot.
        {{0.4f, 0.2f, 0}, 26.56505f, {0.67082f, 0.33541f, 0}},
        {{-6, -2, 0}, -161.56505f, {-0.71151f, -0.23717f, 0}},
    };
    for (const Launch& l : launches) {
        SCOPED_TRACE(::testing::Message() << l.tapped.x << ", " << l.tapped.y);
        // Drops the lines of the earlier shots, so the count of one below belongs to this tap
        // alone.
        f.lines.clear();
        tapAt(l.tapped);
        f.steps(1);
        auto lines = f.events("bullet");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NEAR(*testing::number(lines[0], "angle"), l.angle, 1e-3);
        EXPECT_NEAR(*testing::number(lines[0], "x"), l.start.x, 1e-4);
        EXPECT_NEAR(*testing::number(lines[0], "y"), l.start.y, 1e-4);
        // Turned to the bearing less 45 degrees, so its own (1, 1) diagonal points outward, and
        // already one frame of 60 x sqrt(2) / 60 units on.
        rayBullet& b = bullet(0);
        // The trace line holds the launch point, while the transform has already flown a frame:
        // for the tap at (3, 3) the bullet stands at 0.53033 + 1 = 1.53033 on both axes.
        float rad = l.angle * degToRad;
        Vec3 p = b.transform().position();
        EXPECT_NEAR(p.x, l.start.x + std::sqrt(2.0f) * std::cos(rad), 1e-4);
        EXPECT_NEAR(p.y, l.start.y + std::sqrt(2.0f) * std::sin(rad), 1e-4);
        // Compared through wrapDegrees because one heading can read as two numbers: -161.565 less
        // 45 is -206.565, the same turn as 153.435.
        EXPECT_NEAR(wrapDegrees(b.transform().rotation() - (l.angle - 45)), 0, 1e-3);
        // Frees slot 0 again. The pool hands out its lowest free slot, so without this the next
        // launch would use slot 1 and bullet(0) would still be the old shot.
        b.returnRayBulletToPool();
    }
    EXPECT_EQ(std::count(f.audio.started.begin(), f.audio.started.end(), "rayShot"), 5);
}

TEST_F(WeaponTest, WithAllTwentyInFlightAFurtherTapFiresNothing) {
    // All 21 taps fall before one step, one more than the pool holds. Their heights run from -3 to
    // 3 and repeat every seven taps, so several bullets share a line.
    for (int i = 0; i < 21; ++i) tapAt({3, float(i % 7) - 3, 0});
    f.steps(1);
    EXPECT_EQ(f.events("bullet").size(), 20u);
    EXPECT_EQ(flying(), 20);
    std::vector<Vec3> before;
    for (std::size_t i = 0; i < 20; ++i) before.push_back(bullet(i).transform().position());
    tapAt({-3, 1, 0});
    f.steps(1);
    EXPECT_EQ(f.events("bullet").size(), 20u);
    // The flying ones only moved on: one frame further out along their own lines.
    for (std::size_t i = 0; i < 20; ++i) {
        Vec3 p = bullet(i).transform().position();
        EXPECT_NEAR(std::hypot(p.x, p.y) - std::hypot(before[i].x, before[i].y), std::sqrt(2.0f),
                    1e-3);
    }
}

TEST_F(WeaponTest, ABulletThatLeavesTheScreenGoesBackToItsPool) {
    tapAt({-3, 2, 0});
    f.steps(1);
    ASSERT_TRUE(bullet(0).enabled());
    // The first frame leaves the bullet 0.75 + 1.41 = 2.16 units from the origin. Eight more would
    // take it to about 13.5, near (-11.2, 7.5), well off the screen.
    f.steps(8);
    EXPECT_FALSE(bullet(0).enabled());
    // A returned bullet parks at (100, -100), while a freshly filled pool has its bullets at (100,
    // 100), so this also tells a used bullet from an untouched one.
    EXPECT_EQ(bullet(0).transform().position(), (Vec3{100, -100, 0}));
    EXPECT_EQ(bullet(0).transform().rotation(), 0);
}

// A diamond three units across on the bullet's path, held still at its spawn point, where the
// blinking leaves its state alone.
class DiamondHitTest : public WeaponTest {
  protected:
    Diamond& diamondAt(Vec3 at, bool hidden) {
        Diamond& d = testing::pooled<Diamond>(*scene, testing::diamondTemplate, 4);
        // The 0.5 unit box becomes 3 units wide, so a diamond at (4, 0) covers x from 2.5 to 5.5.
        d.transform().setLocalScale({6, 6, 1});
        d.activate(at);
        // The frame runs first and speed, place and visibility are set after it, so whatever
        // activation and that first frame did to them is overridden.
        f.steps(1);
        d.shapespeed = 0;
        d.transform().setPosition(at);
        d.hidden = hidden;
        d.gameObject().sprite()->setEnabled(!hidden);
        return d;
    }
};

// The bullet's centre is at x = 3.58 after two frames and 4.99 after three, both inside the
// diamond. It entered while the diamond was hidden, and showing the diamond during the same
// overlap must not turn that into a hit.
TEST_F(DiamondHitTest, AHiddenDiamondLetsTheBulletThroughEvenIfItShowsAgainWhileTheyOverlap) {
    Diamond& d = diamondAt({4, 0, 0}, true);
    tapAt({4, 0, 0});
    f.steps(2);  // the bullet's second frame takes it into the diamond
    Vec3 inside = bullet(0).transform().position();
    ASSERT_NEAR(inside.x, 4, 1.5);
    d.hidden = false;
    d.gameObject().sprite()->setEnabled(true);
    f.steps(1);
    // The margin is half the diamond's width plus half the bullet's 0.8 length.
    EXPECT_NEAR(bullet(0).transform().position().x, 4, 1.5 + 0.4);  // still overlapping
    EXPECT_TRUE(bullet(0).enabled());
    EXPECT_TRUE(d.enabled());
    EXPECT_EQ(d.transform().position(), (Vec3{4, 0, 0}));
    EXPECT_TRUE(f.events("hit").empty());
    EXPECT_EQ(shown(), 0);
}

TEST_F(DiamondHitTest, AVisibleDiamondIsDestroyed) {
    Diamond& d = diamondAt({4, 0, 0}, false);
    tapAt({4, 0, 0});
    f.steps(2);
    EXPECT_FALSE(d.enabled());
    EXPECT_EQ(d.transform().position(), (Vec3{-100, -100, 0}));
    EXPECT_FALSE(bullet(0).enabled());
    EXPECT_EQ(bullet(0).transform().position(), (Vec3{100, -100, 0}));
    EXPECT_TRUE(explosion(0).activeSelf());
    // The explosion takes the centre of the shape, not the place where the bullet touched its
    // edge.
    EXPECT_EQ(explosion(0).transform().position(), (Vec3{4, 0, 0}));
    auto hits = f.events("hit");
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(testing::text(hits[0], "tag"), "diamond");
    // The slot that diamondAt gave the shape, carried through to the trace line.
    EXPECT_EQ(testing::number(hits[0], "slot"), 4);
    EXPECT_EQ(testing::number(hits[0], "x"), 4);
    EXPECT_EQ(testing::number(hits[0], "y"), 0);
    EXPECT_TRUE(testing::number(hits[0], "game_time").has_value());
}

TEST_F(WeaponTest, MeetingAnotherBulletAnExplosionOrTheStarFieldDoesNothing) {
    // Takes slot 0, the lowest free one, so bullet(1) below is a different bullet that is still
    // parked.
    rayBullet* b = StarsController::getRayBullet(*f.engine);
    ASSERT_NE(b, nullptr);
    b->setDirection({3, 3, 0});
    f.steps(1);
    Vec3 at = b->transform().position();
    for (GameObject* other : {&bullet(1).gameObject(), &explosion(0), stars}) {
        SCOPED_TRACE(other->tag());
        Vec3 otherAt = other->transform().position();
        // Called directly because the scene's collision matrix lets bullets meet only the shape
        // layer, so flying the bullet would not bring these meetings about.
        b->onTriggerEnter(*other);
        EXPECT_TRUE(b->enabled());
        EXPECT_EQ(b->transform().position(), at);
        EXPECT_EQ(other->transform().position(), otherAt);
    }
    EXPECT_FALSE(bullet(1).enabled());
    EXPECT_TRUE(stars->collider()->enabled());
    EXPECT_EQ(shown(), 0);
    EXPECT_TRUE(f.events("hit").empty());
}

// This object carries the tag and a collider but no shape behaviour, so there is nothing to
// disable and no slot to report. The hit removes it from the scene instead.
TEST_F(WeaponTest, TheTutorialSquareIsDestroyedNotParked) {
    GameObject& tutorial = scene->createObject("HowToPlaySquare");
    tutorial.setTag("HowToPlaySquare");
    tutorial.setLayer(testing::GameLayers(tutorial.scene()).shape);
    tutorial.addSprite(pictures::square, {0.5f, 0.5f}, {}, 1);
    tutorial.addBoxCollider({0.5f, 0.5f});
    tutorial.transform().setPosition({3, 0, 0});
    // Taken before the shot because the reference dangles once the object is destroyed; the handle
    // can still be asked and then reads empty.
    ObjectHandle handle = tutorial.handle();
    // On the background behind it: the square itself takes no taps.
    tapAt({6, 0, 0});
    f.steps(2);
    EXPECT_FALSE(handle.get());
    EXPECT_EQ(scene->findWithTag("HowToPlaySquare"), nullptr);
    EXPECT_EQ(explosion(0).transform().position(), (Vec3{3, 0, 0}));
    auto hits = f.events("hit");
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(testing::text(hits[0], "tag"), "HowToPlaySquare");
    EXPECT_TRUE(testing::isNull(hits[0], "slot"));
}

TEST_F(WeaponTest, AnExplosionStaysFourTenthsOfASecondAndASecondHitTakesTheNext) {
    Square& a = testing::pooled<Square>(*scene, testing::squareTemplate, 0);
    Square& b = testing::pooled<Square>(*scene, testing::squareTemplate, 1);
    a.activate({3, 0, 0});
    b.activate({-3, 1, 0});
    f.steps(1);
    for (Square* s : {&a, &b}) s->shapespeed = 0;
    a.transform().setPosition({3, 0, 0});
    b.transform().setPosition({-3, 1, 0});

    tapAt({3, 0, 0});
    f.steps(2);  // hit in the second frame
    ASSERT_FALSE(a.enabled());
    ASSERT_TRUE(explosion(0).activeSelf());
    f.steps(10);
    // Fired while the first explosion is still showing, so the second hit has to take slot 1.
    tapAt({-3, 1, 0});
    f.steps(2);
    ASSERT_FALSE(b.enabled());
    ASSERT_TRUE(explosion(1).activeSelf());
    EXPECT_EQ(explosion(0).transform().position(), (Vec3{3, 0, 0}));
    EXPECT_EQ(explosion(1).transform().position(), (Vec3{-3, 1, 0}));

    // 24 frames at 60 a second after each hit; the second hit came 12 frames after the first.
    f.steps(24 - 12 - 1);
    // Now 10 + 2 + 11 = 23 frames after the first hit, the last frame on which its explosion
    // shows. The next step makes 24, which is 0.4 s.
    EXPECT_TRUE(explosion(0).activeSelf());
    f.steps(1);
    EXPECT_FALSE(explosion(0).activeSelf());
    EXPECT_EQ(explosion(0).transform().position(), (Vec3{100, 100, 0}));
    EXPECT_TRUE(explosion(1).activeSelf());
    // The second explosion was 12 frames old, so these 11 bring it to 23 and the step after them
    // ends it.
    f.steps(11);
    EXPECT_TRUE(explosion(1).activeSelf());
    f.steps(1);
    EXPECT_FALSE(explosion(1).activeSelf());
}

TEST_F(WeaponTest, AHitWithNoFreeExplosionStillReturnsTheShapeAndTheBullet) {
    // Switched on by hand, which uses up the pool without any hit.
    for (std::size_t i = 0; i < 20; ++i) explosion(i).setActive(true);
    Square& s = testing::pooled<Square>(*scene, testing::squareTemplate, 9);
    s.activate({3, 0, 0});
    f.steps(1);
    // Not put back at (3, 0) after its one frame of flight, since this test checks that the square
    // is hit, not where.
    s.shapespeed = 0;
    tapAt({3, 0, 0});
    f.steps(2);
    EXPECT_FALSE(s.enabled());
    EXPECT_FALSE(bullet(0).enabled());
    f.steps(30);
    // Thirty frames outlast the 24 of an explosion started by a hit, yet these 20 stay, as no hit
    // started them.
    EXPECT_EQ(shown(), 20);
}

class BulletFrameRateTest : public WeaponTest, public ::testing::WithParamInterface<int> {
  protected:
    BulletFrameRateTest() : WeaponTest(GetParam()) {}
};

TEST_P(BulletFrameRateTest, NeverFliesThroughASquareBetweenTwoFrames) {
    // About 84.85 units a second: 2.8 units a frame at 30 frames a second, far more than a
    // square is wide.
    Square& s = testing::pooled<Square>(*scene, testing::squareTemplate, 0);
    // At 30 frames a second the first step carries the bullet from 0.75 to 3.58 units out, past
    // the centres of all four distances. At 240 a step is only 0.35 units.
    for (float distance : {1.3f, 2.1f, 2.9f, 3.4f}) {
        for (int bearing = 0; bearing < 360; bearing += 23) {
            SCOPED_TRACE(::testing::Message() << distance << " at " << bearing);
            float rad = float(bearing) * degToRad;
            Vec3 at{distance * std::cos(rad), distance * std::sin(rad), 0};
            s.activate(at);
            f.steps(1);
            s.shapespeed = 0;
            s.transform().setPosition(at);
            // Tapped on the background beyond it, so the square itself is not the tap's target.
            tapAt(at * 1.8f);
            // Ten frames are enough at the highest rate too: 0.75 + 10 x 0.354 = 4.29 units,
            // beyond the farthest square. The limit also ends the loop if the square is missed.
            for (int i = 0; i < 10 && s.enabled(); ++i) f.steps(1);
            EXPECT_FALSE(s.enabled());
            // Stops the test here, because a bullet still in flight could hit the square of the
            // next round.
            ASSERT_EQ(flying(), 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(FrameRates, BulletFrameRateTest, ::testing::Values(30, 60, 144, 240),
                         [](const auto& info) { return std::to_string(info.param) + "fps"; });

// Tags that park a shape, and which behaviour is then disabled.
enum class Kind { Square, Diamond, Circle, Triangle };
struct Return {
    const char* tag;
    Kind disabled;
};

TEST_F(WeaponTest, ReturningAShapeParksItAndDisablesTheBehaviourOfItsTag) {
    // The Kind values serve as indexes into the kinds array below, Square 0 to Triangle 3, so both
    // orders must change together. The last row shows that an unknown tag is treated as a
    // triangle.
    const Return returns[] = {{"square", Kind::Square},
                              {"diamond", Kind::Diamond},
                              {"circle", Kind::Circle},
                              {"triangle", Kind::Triangle},
                              {"anything else", Kind::Triangle}};
    for (const Return& r : returns) {
        SCOPED_TRACE(r.tag);
        GameObject& shape = scene->createObject(r.tag);
        shape.setTag(r.tag);
        // Every kind on it: only the one the tag names is switched off.
        Behaviour* kinds[] = {&shape.addBehaviour<Square>(), &shape.addBehaviour<Diamond>(),
                              &shape.addBehaviour<Circle>(), &shape.addBehaviour<Triangle>()};
        for (Behaviour* k : kinds) k->setEnabled(false);
        for (Behaviour* k : kinds) k->markStarted();  // keep their preparations out of this
        for (Behaviour* k : kinds) k->setEnabled(true);
        // Place and turn start away from their parked values, so the checks below can see both
        // being reset.
        shape.transform().setPosition({1, 2, 0});
        shape.transform().setRotation(33);
        rayBullet::returnShapeToPool(shape);
        EXPECT_EQ(shape.transform().position(), (Vec3{-100, -100, 0}));
        EXPECT_EQ(shape.transform().rotation(), 0);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(kinds[k]->enabled(), k != int(r.disabled)) << "behaviour " << k;
        scene->destroy(shape);
    }
}

}  // namespace
}  // namespace qv
