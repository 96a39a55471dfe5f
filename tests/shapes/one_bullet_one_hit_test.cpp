// One bullet destroys at most one shape: the first one along its path in the step it meets
// several, and nothing after that, at any step rate.
#include <gtest/gtest.h>

#include <vector>

#include "shapes/diamond.hpp"
#include "shapes/square.hpp"
#include "weapon_fixture.hpp"

namespace qv {
namespace {

using testing::WeaponTest;

class OneBulletOneHitTest : public WeaponTest, public ::testing::WithParamInterface<int> {
  protected:
    OneBulletOneHitTest() : WeaponTest(GetParam()) {}

    // A still square on the positive x axis. Made farthest first, so the order in which the
    // world lists the contacts of one sweep is not already the order along the path.
    Square& squareAt(float x, int slot) {
        Square& s = testing::pooled<Square>(*scene, testing::squareTemplate, slot);
        hold(s, x);
        return s;
    }
    template <class Shape>
    void hold(Shape& s, float x) {
        s.activate({x, 0, 0});
        f.steps(1);
        s.shapespeed = 0;
        s.transform().setPosition({x, 0, 0});
    }
    // Fires along the positive x axis (tapped on the background beyond the shapes) and lets
    // the bullet fly until it is back in its pool.
    void fire() {
        tapAt({6, 0, 0});
        for (int i = 0; i < GetParam() && (i == 0 || flying() > 0); ++i) f.steps(1);
        ASSERT_EQ(flying(), 0);
    }
    std::vector<double> hitXs() const {
        std::vector<double> xs;
        for (auto& line : f.events("hit")) xs.push_back(*testing::number(line, "x"));
        return xs;
    }
};

TEST_P(OneBulletOneHitTest, EachBulletTakesTheNearestOfShapesInOneSweep) {
    // Close enough together that one step's sweep covers two or three of them at 30 and 60
    // steps a second, and two at 240.
    const std::vector<std::vector<float>> rows = {{1.2f, 1.75f}, {1.2f, 1.75f, 2.3f}};
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.size() << " squares");
        f.lines.clear();
        std::vector<Square*> squares;
        for (int i = int(row.size()) - 1; i >= 0; --i) squares.push_back(&squareAt(row[i], i));
        for (std::size_t shot = 1; shot <= row.size(); ++shot) {
            fire();
            auto xs = hitXs();
            ASSERT_EQ(xs.size(), shot) << "one shape per bullet";
            EXPECT_NEAR(xs.back(), row[shot - 1], 1e-4) << "the nearest one left";
            EXPECT_EQ(f.events("bullet").size(), shot);
        }
        for (Square* s : squares) EXPECT_FALSE(s->enabled());
    }
}

TEST_P(OneBulletOneHitTest, AHiddenDiamondOnThePathIsPassedAndTheNextShapeTaken) {
    Square& far = squareAt(2.3f, 1);
    Square& near = squareAt(1.75f, 0);
    Diamond& d = testing::pooled<Diamond>(*scene, testing::diamondTemplate, 2);
    hold(d, 1.2f);
    d.hidden = true;
    d.gameObject().sprite()->setEnabled(false);
    fire();
    auto xs = hitXs();
    ASSERT_EQ(xs.size(), 1u);
    EXPECT_NEAR(xs[0], 1.75, 1e-4);
    EXPECT_FALSE(near.enabled());
    EXPECT_TRUE(far.enabled());
    EXPECT_TRUE(d.enabled());
}

TEST_P(OneBulletOneHitTest, TwoBulletsInOneSweepOfOneShapeDestroyItOnceAndTheOtherFliesOn) {
    Square& s = squareAt(1.5f, 0);
    Square& behind = squareAt(4.5f, 1);
    tapAt({6, 0, 0});
    tapAt({6, 0, 0});
    for (int i = 0; i < GetParam() && (i == 0 || flying() > 0); ++i) f.steps(1);
    auto xs = hitXs();
    ASSERT_EQ(xs.size(), 2u);
    EXPECT_NEAR(xs[0], 1.5, 1e-4);
    EXPECT_NEAR(xs[1], 4.5, 1e-4);
    EXPECT_FALSE(s.enabled());
    EXPECT_FALSE(behind.enabled());
}

INSTANTIATE_TEST_SUITE_P(StepRates, OneBulletOneHitTest, ::testing::Values(30, 60, 240),
                         [](const auto& info) { return std::to_string(info.param) + "fps"; });

}  // namespace
}  // namespace qv
