// The diamond's slow flight and its two blinks out of sight.
#include "shapes/diamond.hpp"

#include <gtest/gtest.h>

#include "shape_scene.hpp"

namespace qv {
namespace {

using testing::EngineFixture;

class DiamondTest : public ::testing::Test {
  protected:
    void SetUp() override {
        f.store.setInt("plays", 0);
        scene = &f.open("diamond", testing::dotScene);
        diamond = &testing::pooled<Diamond>(*scene, testing::diamondTemplate, 7);
        testing::setGameTime(f, 0);
    }

    bool drawn() const { return diamond->gameObject().sprite()->enabled(); }

    EngineFixture f;
    Scene* scene = nullptr;
    Diamond* diamond = nullptr;
};

TEST_F(DiamondTest, FromNineThreeMovesAThirdOfASquaresStep) {
    diamond->activate({9, 3, 0});
    f.steps(1);
    Vec3 p = diamond->transform().position();
    EXPECT_NEAR(p.x, 9 - 0.0198f, 1e-6);
    EXPECT_NEAR(p.y, 3 - 0.0066f, 1e-6);
}

// Where the diamond stands as a share r of its spawn point, and what it looks like there.
struct Band {
    float r;
    bool hiddenBefore;
    bool hiddenAfter;
};

TEST_F(DiamondTest, ShowsAndHidesByTheShareOfTheWayLeft) {
    const Band bands[] = {
        {0.7f, false, true},
        {0.5f, true, false},
        {0.3f, false, true},
        {0.2f, true, false},
        {0.62f, false, true},
        {0.38f, false, true},
        {0.59f, true, false},
        {0.41f, true, false},
        {0.24f, true, false},
        {0.1f, true, false},
        {0.0f, true, false},
        // From the spawn point down to 0.75 it keeps whatever state it had.
        {1.0f, true, true},
        {0.9f, true, true},
        {0.75f, true, true},
        {1.0f, false, false},
        {0.8f, false, false},
        {0.75f, false, false},
    };
    const Vec3 spawn{8, -4, 0};
    diamond->activate(spawn);
    f.steps(1);
    // Hold it still so each frame looks at exactly the place given.
    diamond->shapespeed = 0;
    for (const Band& band : bands) {
        SCOPED_TRACE(::testing::Message()
                     << "r = " << band.r << ", hidden before " << band.hiddenBefore);
        // Put it into the wanted state first: r = 0.7 hides, r = 0.5 shows.
        diamond->transform().setPosition({spawn.x * (band.hiddenBefore ? 0.7f : 0.5f),
                                          spawn.y * (band.hiddenBefore ? 0.7f : 0.5f), 0});
        f.steps(1);
        ASSERT_EQ(diamond->hidden, band.hiddenBefore);
        diamond->transform().setPosition({spawn.x * band.r, spawn.y * band.r, 0});
        f.steps(1);
        EXPECT_EQ(diamond->hidden, band.hiddenAfter);
        EXPECT_EQ(drawn(), !band.hiddenAfter);
    }
}

TEST_F(DiamondTest, BlinksOutTwiceOnItsWayInFromAnyEdge) {
    // A zero spawn coordinate leaves that axis out of the rule.
    const Vec3 spawns[] = {{9, 3, 0}, {-8.1f, 4.4f, 0}, {8.1f, 0, 0}, {0, -4.4f, 0}};
    for (Vec3 spawn : spawns) {
        SCOPED_TRACE(::testing::Message() << spawn.x << ", " << spawn.y);
        f.lines.clear();
        testing::setGameTime(f, 0);
        diamond->activate(spawn);
        // 1 / (0.33 x 0.4) s is about 7.58 s, or 455 frames, to the centre.
        std::vector<float> switchedAt;
        bool wasHidden = diamond->hidden;
        for (int i = 0; i < 460; ++i) {
            f.steps(1);
            if (diamond->hidden != wasHidden) {
                wasHidden = diamond->hidden;
                Vec3 p = diamond->transform().position();
                float share = spawn.x != 0 ? p.x / spawn.x : p.y / spawn.y;
                switchedAt.push_back(share);
            }
            ASSERT_EQ(drawn(), !diamond->hidden);
        }
        ASSERT_EQ(switchedAt.size(), 4u);
        // Hidden just under 0.75, shown at 0.6, hidden under 0.4, shown at 0.25.
        const float edges[] = {0.75f, 0.6f, 0.4f, 0.25f};
        for (int k = 0; k < 4; ++k) {
            EXPECT_LE(switchedAt[k], edges[k] + 1e-6f);
            EXPECT_GT(switchedAt[k], edges[k] - 0.003f);
        }
        // Every switch is one trace line, with the pool slot and the new state.
        auto blinks = f.events("blink");
        ASSERT_EQ(blinks.size(), 4u);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(testing::number(blinks[k], "slot"), 7);
            EXPECT_NE(blinks[k].find(k % 2 == 0 ? "\"hidden\":true" : "\"hidden\":false"),
                      std::string::npos);
            EXPECT_TRUE(testing::number(blinks[k], "game_time").has_value());
        }
        diamond->setEnabled(false);
    }
}

}  // namespace
}  // namespace qv
