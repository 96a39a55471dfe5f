// The tutorial labels' fit to the screen shape (laid out for 5:3).
#include <gtest/gtest.h>

#include <cmath>

#include "layout/tap_left_text_scaler.hpp"
#include "layout/tap_right_text_scaler.hpp"
#include "support/engine_fixture.hpp"

namespace qv {
namespace {

// The labels mirror each other in x and share y and scale, so one pair of expected factors serves
// both. A start scale of 0.8 shows that the factor multiplies the laid-out value and does not
// replace it.
void labelsScene(Scene& scene) {
    GameObject& left = scene.createObject("tapLeft");
    left.setTag("tapLeft");
    left.transform().setPosition({-3, -2.4f, 0});
    left.transform().setLocalScale({0.8f, 0.8f, 1});
    left.addBehaviour<tapLeftTextScaler>();
    GameObject& right = scene.createObject("tapRight");
    right.setTag("tapRight");
    right.transform().setPosition({3, -2.4f, 0});
    right.transform().setLocalScale({0.8f, 0.8f, 1});
    right.addBehaviour<tapRightTextScaler>();
}

TEST(TapTextScaler, FitsTheLabelsToTheScreenShape) {
    struct Case {
        int width, height;
        // scaleFactor is 5:3 over the screen's ratio, h. positionFactor is 2 - h on a wider screen
        // (2 - 0.9375 = 1.0625) but 1 - (h - 1) / 6 on a narrower one.
        double scaleFactor, positionFactor;
    };
    const Case cases[] = {
        {1920, 1080, 0.9375, 1.0625},             // 16:9: flatter, a little further out
        {2048, 1536, 1.25, 1.0 - 0.25 / 6.0},     // 4:3: taller, a little further in
        {1440, 1080, 1.25, 0.95833333333333337},  // 4:3 again
        {1280, 768, 1.0, 1.0},                    // the 5:3 layout itself
        {800, 480, 1.0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
        testing::EngineFixture f({{c.width, c.height}, 60, 1});
        Scene& s = f.open("game", labelsScene);
        for (const char* tag : {"tapLeft", "tapRight"}) {
            Transform& t = s.findWithTag(tag)->transform();
            EXPECT_FLOAT_EQ(t.localScale().y, float(c.scaleFactor * double(0.8f))) << tag;
            // Only the height is fitted; width and x stay as laid out.
            EXPECT_FLOAT_EQ(t.localScale().x, 0.8f) << tag;
            EXPECT_FLOAT_EQ(t.position().y, float(c.positionFactor * double(-2.4f))) << tag;
            EXPECT_FLOAT_EQ(std::fabs(t.position().x), 3.0f) << tag;
        }
        // Once only: later frames leave the label alone.
        f.steps(5);
        // A second fit at 16:9 would turn the fitted 0.75 into 0.9375 x 0.75 = 0.703125.
        EXPECT_FLOAT_EQ(s.findWithTag("tapLeft")->transform().localScale().y,
                        float(c.scaleFactor * double(0.8f)));
    }
}

}  // namespace
}  // namespace qv
