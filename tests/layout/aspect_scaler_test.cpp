// The aspect-ratio scalers: each member's rule on the screens that tell the rules apart, the
// reference screens left alone, and the fit made again when the window changes size.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "layout/aspect_rules.hpp"
#include "layout/kinetic_sprite_scaler.hpp"
#include "layout/text_score_scaler_best.hpp"
#include "support/engine_fixture.hpp"

namespace qv {
namespace {

struct Factors {
    double scaleX = 1, scaleY = 1, positionX = 1, positionY = 1;
};

// What `rule` does to an element of scale 1 at (1, 1) on a W x H screen.
Factors factorsOf(const AspectRule& rule, int width, int height) {
    // Starting from 1 makes the values that come back the factors themselves. The check on the
    // return value also fails a rule that declined the screen.
    Vec3 scale{1, 1, 1}, position{1, 1, 0};
    EXPECT_TRUE(applyAspectRule(rule, {width, height}, scale, position));
    return {scale.x, scale.y, position.x, position.y};
}

// It also covers the expected values below that are written to six decimal places, such as
// 0.934066.
constexpr double kTolerance = 2e-6;  // the results are rounded to float

void expectFactors(const Factors& got, const Factors& want) {
    EXPECT_NEAR(got.scaleX, want.scaleX, kTolerance);
    EXPECT_NEAR(got.scaleY, want.scaleY, kTolerance);
    EXPECT_NEAR(got.positionX, want.positionX, kTolerance);
    EXPECT_NEAR(got.positionY, want.positionY, kTolerance);
}

namespace ar = aspect_rules;

// g is the screen's ratio over the layout's, and h is 1/g. 2340/1080 is 2.1667, which over 5:3
// gives 1.3 and over 16:9 gives 1.21875. Sprites use the 16:9 value: the kinetic one takes the
// mean of 1 and g on both axes, (1 + 1.21875) / 2 = 1.109375, so it keeps its proportions. Labels
// use the 5:3 value, and many move by a share of 1 - h = 0.230769: a quarter of it gives the
// 1.057692 of textScoreScalerBest.
TEST(AspectRules, TheFamilyOnAPhoneOfNineteenAndAHalfByNine) {
    // 2340 x 1080: against 5:3 g = 1.3 and h = 10/13; against 16:9 g = 1.21875.
    const double h = 1 / 1.3;
    struct Case {
        const char* name;
        const AspectRule& rule;
        Factors want;
    } cases[] = {
        {"generalUIScalerAndPositioner",
         ar::generalUIScalerAndPositioner,
         {1.21875, 1, 1.21875, 1}},
        {"staticSpriteScalerAndPositioner",
         ar::staticSpriteScalerAndPositioner,
         {1.21875, 1, 1.21875, 1}},
        {"kineticSpriteScaler", ar::kineticSpriteScaler, {1.109375, 1.109375, 1, 1}},
        {"inputFieldScaler", ar::inputFieldScaler, {1.3, 1, 1, 1}},
        {"inputNameScaler", ar::inputNameScaler, {1.3, 1, 1 - (1 - h) / 5, 1}},
        {"textPageScaler", ar::textPageScaler, {1, 1, 0.934066, 1}},
        {"textPercentileScaler", ar::textPercentileScaler, {1, 1, 1 - (1 - h) / 5, 1}},
        {"textScoreScalerBest", ar::textScoreScalerBest, {1, h, 1, 1.057692}},
        {"textScoreScalerGame", ar::textScoreScalerGame, {1, h, 1, 1}},
        {"textScoreScalerLeaderboardsName", ar::textScoreScalerLeaderboardsName, {1, h, 1, h}},
        {"textScoreScalerLeaderboardsRank",
         ar::textScoreScalerLeaderboardsRank,
         {1, 1, 1.323077, 1}},
        {"textScoreScalerLeaderboardsScore",
         ar::textScoreScalerLeaderboardsScore,
         {1, 1, 0.934066, 1}},
        {"textScoreScalerSong", ar::textScoreScalerSong, {1, 1, 1, 1}},
        {"textScoreScalerTime", ar::textScoreScalerTime, {1, h, 1, 0.961538}},
        {"tapLeftTextScaler", ar::tapLeftTextScaler, {1, h, 1, 2 - h}},
        {"tapRightTextScaler", ar::tapRightTextScaler, {1, h, 1, 2 - h}},
    };
    for (const Case& c : cases) {
        // All cases report from the same lines in expectFactors, so the name is what tells which
        // rule failed.
        SCOPED_TRACE(c.name);
        expectFactors(factorsOf(c.rule, 2340, 1080), c.want);
    }
}

// On a screen narrower than the layout h is above 1, and some rules take another share of the
// difference than on a wide one. textScoreScalerBest moves by an eighth here, 1 - 0.25 / 8 =
// 0.96875, against a quarter on the phone. textPageScaler moves by a third, 1 + 0.25 / 3 =
// 1.083333, against two sevenths. textScoreScalerTime uses a sixth on both.
TEST(AspectRules, TheFamilyOnAFourByThreeTablet) {
    // 2048 x 1536: against 5:3 g = 0.8 and h = 1.25; against 16:9 g = 0.75.
    struct Case {
        const char* name;
        const AspectRule& rule;
        Factors want;
    } cases[] = {
        {"generalUIScalerAndPositioner", ar::generalUIScalerAndPositioner, {0.75, 1, 0.75, 1}},
        {"kineticSpriteScaler", ar::kineticSpriteScaler, {0.875, 0.875, 1, 1}},
        {"inputNameScaler", ar::inputNameScaler, {0.8, 1, 1.05, 1}},
        {"textPageScaler", ar::textPageScaler, {1, 1, 1.083333, 1}},
        {"textPercentileScaler", ar::textPercentileScaler, {1, 1, 1.05, 1}},
        {"textScoreScalerBest", ar::textScoreScalerBest, {1, 1.25, 1, 0.96875}},
        {"textScoreScalerLeaderboardsName",
         ar::textScoreScalerLeaderboardsName,
         {1, 1.25, 1, 0.958333}},
        {"textScoreScalerLeaderboardsRank", ar::textScoreScalerLeaderboardsRank, {1, 1, 0.8125, 1}},
        {"textScoreScalerTime", ar::textScoreScalerTime, {1, 1.25, 1, 1 + 0.25 / 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectFactors(factorsOf(c.rule, 2048, 1536), c.want);
    }
}

TEST(AspectRules, TheRankColumnTakesMoreOnlyPastTwoToOne) {
    // At exactly 2:1, k is 1.3: 1 + 1.3 x (1 - 5/6).
    EXPECT_NEAR(factorsOf(ar::textScoreScalerLeaderboardsRank, 2000, 1000).positionX,
                1 + 1.3 * (1 - 1 / 1.2), kTolerance);
    // One more pixel of width changes k from 1.3 to 1.4, so the factor jumps from about 1.2167 to
    // about 1.2339. Exactly 2:1 still belongs to the lower side.
    const double h = (5.0 / 3.0) / (2001.0 / 1000.0);
    EXPECT_NEAR(factorsOf(ar::textScoreScalerLeaderboardsRank, 2001, 1000).positionX,
                1 + 1.4 * (1 - h), kTolerance);
}

TEST(AspectRules, ReferenceScreensLeaveTheirMembersUntouched) {
    // The two lists follow the two reference layouts: sprites are drawn for 16:9 (1920 x 1080),
    // labels for 5:3 (1280 x 768 and 800 x 480).
    const AspectRule* sprites[] = {&ar::generalUIScalerAndPositioner,
                                   &ar::staticSpriteScalerAndPositioner, &ar::kineticSpriteScaler};
    const AspectRule* labels[] = {&ar::inputFieldScaler,
                                  &ar::inputNameScaler,
                                  &ar::textPageScaler,
                                  &ar::textPercentileScaler,
                                  &ar::textScoreScalerBest,
                                  &ar::textScoreScalerGame,
                                  &ar::textScoreScalerLeaderboardsName,
                                  &ar::textScoreScalerLeaderboardsRank,
                                  &ar::textScoreScalerLeaderboardsScore,
                                  &ar::textScoreScalerSong,
                                  &ar::textScoreScalerTime,
                                  &ar::tapLeftTextScaler,
                                  &ar::tapRightTextScaler};
    for (const AspectRule* rule : sprites) {
        // Fresh values for each rule, so a change made by one cannot reach the next. They are
        // compared exactly, so even a rounding step in the last digit would show.
        Vec3 scale{0.7f, 1.3f, 1}, position{-2.35f, 1.1f, 0};
        applyAspectRule(*rule, {1920, 1080}, scale, position);
        EXPECT_EQ(scale, (Vec3{0.7f, 1.3f, 1}));
        EXPECT_EQ(position, (Vec3{-2.35f, 1.1f, 0}));
    }
    for (const AspectRule* rule : labels)
        for (Screen screen : {Screen{1280, 768}, Screen{800, 480}}) {
            Vec3 scale{0.7f, 1.3f, 1}, position{-2.35f, 1.1f, 0};
            applyAspectRule(*rule, screen, scale, position);
            EXPECT_EQ(scale, (Vec3{0.7f, 1.3f, 1}));
            EXPECT_EQ(position, (Vec3{-2.35f, 1.1f, 0}));
        }
}

TEST(AspectRules, AScreenWithoutHeightChangesNothing) {
    Vec3 scale{1, 1, 1}, position{1, 1, 0};
    // Without a height there is no ratio to fit to. The call returns false and must write neither
    // the scale nor the position.
    EXPECT_FALSE(applyAspectRule(ar::textScoreScalerBest, {1280, 0}, scale, position));
    EXPECT_EQ(scale, (Vec3{1, 1, 1}));
    EXPECT_EQ(position, (Vec3{1, 1, 0}));
}

// One element from each reference layout: the label is fitted against 5:3 and the button against
// 16:9, so a single resize moves them by different factors.
void labelScene(Scene& s) {
    GameObject& best = s.createObject("BestNum");
    best.setTag("BestText");
    best.transform().setPosition({-3, 0.4f, 0});
    best.addBehaviour<textScoreScalerBest>();
    GameObject& button = s.createObject("Button");
    button.setTag("Button");
    button.transform().setPosition({2, -2, 0});
    button.addBehaviour<kineticSpriteScaler>();
}

TEST(AspectScaler, FitsOnceAndAgainFromTheLaidOutValuesWhenTheScreenChanges) {
    testing::EngineFixture f({{2048, 1536}, 60, 1});
    // The checks after this run before any step, so the first fit has to be made by the time the
    // scene is open.
    Scene& s = f.open("home", labelScene);
    Transform& best = s.findWithTag("BestText")->transform();
    Transform& button = s.findWithTag("Button")->transform();
    EXPECT_FLOAT_EQ(best.localScale().y, 1.25f);
    // The product is formed in double and rounded to float once, the same way as the value under
    // test: 0.96875 x 0.4 is 0.3875.
    EXPECT_FLOAT_EQ(best.position().y, float(0.96875 * double(0.4f)));
    EXPECT_FLOAT_EQ(button.localScale().x, 0.875f);
    f.steps(3);
    EXPECT_FLOAT_EQ(best.localScale().y, 1.25f);  // once: later frames leave it alone

    // The game moves the button (a press dip); a resize fits it again and keeps the dip.
    button.translate({0, -0.1f, 0});
    // 1920 x 1080 is the button's own reference, so its scale returns to 1, while the label gets h
    // = 0.9375. The new fit shows only after the step that follows.
    f.engine->input().resize(1920, 1080);
    f.steps(1);
    EXPECT_FLOAT_EQ(best.localScale().y, float(0.9375 * 1.0));
    EXPECT_FLOAT_EQ(best.position().y, float((1 + (1 - 0.9375) * 0.25) * double(0.4f)));
    EXPECT_FLOAT_EQ(button.localScale().x, 1.0f);
    // The rule for the button leaves the position alone, so the laid-out -2 and the dip of -0.1
    // add up to -2.1.
    EXPECT_FLOAT_EQ(button.position().y, -2.1f);

    // Back to the tablet: the same fit as the first time, not a fit of a fit.
    f.engine->input().resize(2048, 1536);
    f.steps(1);
    // Fitting the already fitted scale would give 0.9375 x 1.25 = 1.171875. Starting from the
    // laid-out 1 gives 1.25 again.
    EXPECT_FLOAT_EQ(best.localScale().y, 1.25f);
    EXPECT_FLOAT_EQ(best.position().y, float(0.96875 * double(0.4f)));
}

}  // namespace
}  // namespace qv
