#include "platform/sdl/window/input_mapping.hpp"

#include <gtest/gtest.h>

namespace qv::sdl {
namespace {

struct Case {
    const char* what;
    WindowMetrics metrics;
    Vec2 window;  // SDL window point, top-left origin
    Vec2 screen;  // engine screen point, bottom-left origin
};

// The engine's screen has its origin at the bottom-left with y up, in drawable pixels; SDL
// reports clicks from the top-left in window points, which HiDPI screens scale.
TEST(InputMapping, WindowClickBecomesEngineScreenPoint) {
    const WindowMetrics plain{1280, 720, 1280, 720};
    const WindowMetrics hiDpi{1280, 720, 2560, 1440};
    // For the odd aspect, x is 400 * 1200 / 800 = 600 and y is 900 - 150 * 900 / 600 = 675. Points
    // outside the window end on its nearest edge.
    const Case cases[] = {
        {"top-left corner", plain, {0, 0}, {0, 720}},
        {"bottom-right corner", plain, {1280, 720}, {1280, 0}},
        {"middle", plain, {640, 360}, {640, 360}},
        {"near the top", plain, {100, 20}, {100, 700}},
        {"HiDPI top-left", hiDpi, {0, 0}, {0, 1440}},
        {"HiDPI point", hiDpi, {100, 20}, {200, 1400}},
        {"odd aspect", {800, 600, 1200, 900}, {400, 150}, {600, 675}},
        {"left of and above the window", plain, {-5, -3}, {0, 720}},
        {"right of and below the window", plain, {1300, 800}, {1280, 0}},
    };
    for (const Case& c : cases) {
        Vec2 s = windowToScreen(c.window, c.metrics);
        EXPECT_FLOAT_EQ(s.x, c.screen.x) << c.what;
        EXPECT_FLOAT_EQ(s.y, c.screen.y) << c.what;
    }
}

TEST(InputMapping, TouchPointsSpanTheDrawable) {
    const WindowMetrics hiDpi{1280, 720, 2560, 1440};
    Vec2 topLeft = fingerToScreen({0, 0}, hiDpi);
    // x is 0.25 * 2560 = 640; y is 1440 - 0.75 * 1440 = 360.
    Vec2 point = fingerToScreen({0.25f, 0.75f}, hiDpi);
    EXPECT_FLOAT_EQ(topLeft.x, 0);
    EXPECT_FLOAT_EQ(topLeft.y, 1440);
    EXPECT_FLOAT_EQ(point.x, 640);
    EXPECT_FLOAT_EQ(point.y, 360);
}

TEST(InputMapping, FieldBoxGoesBackToWindowPoints) {
    // A field 400 x 80 pixels whose bottom-left is at (200, 1000) on a HiDPI drawable.
    WindowRect r = screenToWindow({200, 1000}, {400, 80}, {1280, 720, 2560, 1440});
    EXPECT_EQ(r.x, 100);
    // The field's top edge is 1000 + 80 = 1080 pixels up, so 360 below the drawable's top, or 180
    // points.
    EXPECT_EQ(r.y, (1440 - 1080) / 2);
    EXPECT_EQ(r.w, 200);
    EXPECT_EQ(r.h, 40);
}

// Shapes from 4:3 to 21:9 are kept whole. At 500 x 1000 the band is 500 * 3 / 4 = 375 high, and
// its offset of 312.5 is cut to 312; at 1900 x 300 the part is 300 * 21 / 9 = 700 wide.
TEST(InputMapping, LandscapeScreensFillTheDrawableAndOthersGetBars) {
    struct Case {
        const char* what;
        int width, height;
        ViewRect view;
    } cases[] = {
        {"16:9", 1280, 720, {0, 0, 1280, 720}},
        {"4:3 exactly", 1024, 768, {0, 0, 1024, 768}},
        {"21:9 exactly", 2520, 1080, {0, 0, 2520, 1080}},
        {"portrait: the largest 4:3 band", 500, 1000, {0, 312, 500, 375}},
        {"a strip: the largest 21:9 part", 1900, 300, {600, 0, 700, 300}},
    };
    for (const Case& c : cases) {
        ViewRect v = landscapeView(c.width, c.height);
        EXPECT_EQ(v.x, c.view.x) << c.what;
        EXPECT_EQ(v.y, c.view.y) << c.what;
        EXPECT_EQ(v.w, c.view.w) << c.what;
        EXPECT_EQ(v.h, c.view.h) << c.what;
    }
}

TEST(InputMapping, TapsGoThroughTheViewAndTheBarsTakeNone) {
    ViewRect v = landscapeView(1900, 300);  // x 600..1300 of the drawable
    std::optional<Vec2> inside = drawableToView({650, 100}, v, 300);
    ASSERT_TRUE(inside);
    EXPECT_FLOAT_EQ(inside->x, 50);
    EXPECT_FLOAT_EQ(inside->y, 100);
    // x = 100 lies in the left bar, which ends at 600.
    EXPECT_FALSE(drawableToView({100, 100}, v, 300));
    ViewRect tall = landscapeView(500, 1000);  // y 312..687 from the top
    std::optional<Vec2> p = drawableToView({250, 1000 - 500}, tall, 1000);
    ASSERT_TRUE(p);
    // The view's bottom edge is 1000 - 687 = 313 above the drawable's, so a tap at 500 lands at
    // 187.
    EXPECT_FLOAT_EQ(p->y, 500 - (1000 - 687));
    EXPECT_FALSE(drawableToView({250, 950}, tall, 1000));
}

// A text field placed at a scene point must land on that point of the drawable, bars or not:
// each view point goes out to the drawable and comes back as itself.
TEST(InputMapping, ViewPointsGoBackToWhereTheyLieInTheDrawable) {
    struct Case {
        const char* what;
        int width, height;
        Vec2 viewPoint, drawablePoint;
    } cases[] = {
        {"no bars", 1280, 720, {100, 50}, {100, 50}},
        {"bars left and right", 1900, 300, {50, 100}, {650, 100}},
        {"bars above and below", 500, 1000, {250, 10}, {250, 10 + (1000 - 687)}},
    };
    for (const Case& c : cases) {
        ViewRect v = landscapeView(c.width, c.height);
        Vec2 d = viewToDrawable(c.viewPoint, v, c.height);
        EXPECT_FLOAT_EQ(d.x, c.drawablePoint.x) << c.what;
        EXPECT_FLOAT_EQ(d.y, c.drawablePoint.y) << c.what;
        std::optional<Vec2> back = drawableToView(d, v, c.height);
        ASSERT_TRUE(back) << c.what;
        EXPECT_FLOAT_EQ(back->x, c.viewPoint.x) << c.what;
        EXPECT_FLOAT_EQ(back->y, c.viewPoint.y) << c.what;
    }
}

}  // namespace
}  // namespace qv::sdl
