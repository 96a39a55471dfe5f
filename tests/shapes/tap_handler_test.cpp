// The tap handler shared by every shape, the star field and the flying bullets.
#include "shapes/tap_handler.hpp"

#include <gtest/gtest.h>

#include "shapes/circle.hpp"
#include "shapes/diamond.hpp"
#include "shapes/square.hpp"
#include "shapes/triangle.hpp"
#include "weapon_fixture.hpp"

namespace qv {
namespace {

using testing::WeaponTest;

class TapTest : public WeaponTest {
  protected:
    // A shape of each kind held still five units out, far enough for the bullet fired by a tap
    // on it to be still on its way at the end of that frame.
    void SetUp() override {
        WeaponTest::SetUp();
        Square& square = testing::pooled<Square>(*scene, testing::squareTemplate);
        Diamond& diamond = testing::pooled<Diamond>(*scene, testing::diamondTemplate);
        Circle& circle = testing::pooled<Circle>(*scene, testing::circleTemplate);
        Triangle& triangle = testing::pooled<Triangle>(*scene, testing::triangleTemplate);
        square.activate(squareAt);
        diamond.activate(diamondAt);
        circle.activate(circleAt);
        triangle.activate(triangleAt);
        f.steps(1);
        square.shapespeed = diamond.shapespeed = triangle.shapespeed = 0;
        // The circle's first hop comes at once; a long rest follows it.
        circle.shapespeed = 1000;
        f.steps(7);
        square.transform().setPosition(squareAt);
        diamond.transform().setPosition(diamondAt);
        circle.transform().setPosition(circleAt);
        triangle.transform().setPosition(triangleAt);
    }
    const Vec3 squareAt{4, 3, 0}, diamondAt{-4, 3, 0}, circleAt{-4, -3, 0}, triangleAt{4, -3, 0};
};

TEST_F(TapTest, EveryShapeTheStarFieldAndAFlyingBulletFireAtTheTappedPoint) {
    struct Case {
        const char* target;
        Vec3 at;
    };
    const Case cases[] = {{"square", squareAt},
                          {"diamond", diamondAt},
                          {"circle", circleAt},
                          {"triangle", triangleAt},
                          {"stars", {0.5f, 3, 0}}};
    std::size_t hits = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        hits += f.events("hit").size();
        f.lines.clear();
        tapAt(c.at);
        f.steps(1);
        auto taps = f.events("tap");
        ASSERT_EQ(taps.size(), 1u);
        EXPECT_EQ(testing::text(taps[0], "target"), c.target);
        auto shots = f.events("bullet");
        ASSERT_EQ(shots.size(), 1u);
        float expected = std::atan2(c.at.y, c.at.x) / degToRad;
        EXPECT_NEAR(*testing::number(shots[0], "angle"), expected, 1e-3);
        // The tap itself does not hurt the tapped shape; its bullet gets there next frame.
        if (GameObject* tapped = scene->findWithTag(c.target); tapped && c.at.x != 0.5f) {
            EXPECT_EQ(tapped->transform().position(), c.at);
            EXPECT_TRUE(tapped->behaviours()[0]->enabled());
        }
    }
    // By now each shape's bullet has met it; the star field's flies on.
    hits += f.events("hit").size();
    EXPECT_EQ(hits, 3u);
    ASSERT_EQ(flying(), 2);
    f.lines.clear();
    f.steps(1);
    EXPECT_EQ(f.events("hit").size(), 1u);
    ASSERT_EQ(flying(), 1);
    rayBullet* flyer = nullptr;
    for (auto& b : StarsController::rayBulletPool(*f.engine))
        if (b->enabled()) flyer = b.get();

    // A flying bullet is a target too: tap where it stands now.
    f.lines.clear();
    tapAt(flyer->transform().position());
    f.steps(1);
    EXPECT_EQ(testing::text(f.events("tap").at(0), "target"), "rayBullet");
    EXPECT_EQ(f.events("bullet").size(), 1u);
}

TEST_F(TapTest, AfterTheDotIsHiddenTapsFireNothing) {
    scene->findWithTag("centerdot")->sprite()->setEnabled(false);
    for (Vec3 at : {squareAt, diamondAt, circleAt, triangleAt, Vec3{0.5f, 3, 0}}) tapAt(at);
    f.steps(1);
    auto taps = f.events("tap");
    ASSERT_EQ(taps.size(), 5u);
    const char* targets[] = {"square", "diamond", "circle", "triangle", "stars"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(testing::text(taps[i], "target"), targets[i]);
    EXPECT_TRUE(f.events("bullet").empty());
    EXPECT_EQ(flying(), 0);
}

TEST_F(WeaponTest, WithoutADotOrWithAllBulletsOutTheHandlerFiresNothing) {
    fireRayBulletAtPointer(*f.engine, nullptr, nullptr);
    EXPECT_EQ(flying(), 0);
    GameObject* dot = scene->findWithTag("centerdot");
    for (int i = 0; i < 25; ++i) fireRayBulletAtPointer(*f.engine, dot, nullptr);
    EXPECT_EQ(flying(), 20);
    EXPECT_EQ(f.events("bullet").size(), 20u);
}

}  // namespace
}  // namespace qv
