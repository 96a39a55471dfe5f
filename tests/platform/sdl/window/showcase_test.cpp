// The window draws a screen holding every picture, widget and script, and the drawn frame is
// checked the way a player would look at it: colourful, each shape in its own colour where it
// should be, Arabic read from the right.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "art/icon_pictures.hpp"
#include "platform/sdl/window/sdl_screen_capture.hpp"
#include "showcase_scene.hpp"
#include "support/allocation_counter.hpp"
#include "window_rig.hpp"

namespace qv::sdl::testing {
namespace {

using Renderer = WindowSettings::Renderer;

std::string rendererName(Renderer r) {
    return r == Renderer::Software ? "software" : "accelerated";
}

class ShowcaseTest : public ::testing::TestWithParam<Renderer> {
  protected:
    void SetUp() override {
        rig = WindowRig::open(GetParam());
        if (!rig) GTEST_SKIP() << "no display to open a window on";
        rig->load(buildShowcase);
    }
    GameObject* find(std::string_view name) {
        for (auto& o : rig->engine().scene()->objects())
            if (o->name() == name) return o.get();
        return nullptr;
    }
    std::unique_ptr<WindowRig> rig;
};

TEST_P(ShowcaseTest, LooksLikeAGameScreen) {
    rig->drawFrame();
    Frame frame = rig->drawFrame();
    rig->save(frame, outputDir() / ("showcase_" + rendererName(GetParam()) + ".png"));

    // Not blank: the sky's gradient, glows and anti-aliased text make many colours.
    EXPECT_GT(distinctColours(frame), 400u);

    // Each shape in its own colour where it was drawn: the shading spans the colour itself at
    // the rim and a lighter one in the middle.
    for (const ShowcaseSprite& s : showcaseSprites()) {
        if (s.picture.name != "square" && s.picture.name != "diamond" &&
            s.picture.name != "circle" && s.picture.name != "triangle")
            continue;
        Vec2 p = rig->pixelOf(s.position);
        int near = countNear(frame, int(p.x), int(p.y), 14, toRgb(s.color), 45) +
                   countNear(frame, int(p.x), int(p.y), 14, toRgb(lighten(s.color, 0.3f)), 45);
        EXPECT_GT(near, 80) << s.picture.name << " at " << p.x << "," << p.y;
        // ... and not in the colour of any other shape.
        for (Color other : {kOrange, kSkyBlue, kPurple, kYellow}) {
            if (other == s.color) continue;
            EXPECT_LT(countNear(frame, int(p.x), int(p.y), 14, toRgb(other), 30), 5)
                << s.picture.name << " shows a colour of another shape";
        }
    }

    // The dot is white at its middle.
    Vec2 dot = rig->pixelOf(showcaseSprites()[0].position);
    EXPECT_GT(countNear(frame, int(dot.x), int(dot.y), 4, {240, 240, 240}, 30), 40);

    // Medals show their metals, buttons their white icons over their own colour.
    const std::pair<std::string_view, Rgb> metals[] = {{"medalBronze", {204, 128, 56}},
                                                       {"medalSilver", {194, 199, 209}},
                                                       {"medalGold", {250, 194, 41}}};
    for (const ShowcaseSprite& s : showcaseSprites()) {
        Vec2 p = rig->pixelOf(s.position);
        for (auto& [name, metal] : metals) {
            if (s.picture.name == name) {
                EXPECT_GT(countNear(frame, int(p.x), int(p.y) + 10, 16, metal, 60), 20) << name;
            }
        }
        if (s.picture.name.starts_with("button:")) {
            EXPECT_GT(countNear(frame, int(p.x), int(p.y), 12, {255, 255, 255}, 40), 8)
                << s.picture.name;
            EXPECT_GT(countNear(frame, int(p.x), int(p.y), 30, toRgb(s.color), 50), 100)
                << s.picture.name;
        }
        if (s.picture.name == "rayBullet") {
            // The bright core of the ray passes through its middle.
            EXPECT_GT(countNear(frame, int(p.x), int(p.y), 3, {230, 248, 255}, 70), 2);
        }
    }

    // The header bar image darkens the sky it lies on. The darkest pixel of a patch is the sky
    // itself, whatever stars lie there.
    auto skyBlue = [&](Vec3 world) {
        Vec2 p = rig->pixelOf(world);
        int least = 255;
        for (int y = int(p.y) - 4; y <= int(p.y) + 4; ++y)
            for (int x = int(p.x) - 4; x <= int(p.x) + 4; ++x)
                least = std::min(least, frame.at(x, y).b);
        return least;
    };
    int inBar = skyBlue({-6.0f, kBarCentre.y - 0.6f, 0});
    int belowBar = skyBlue({-6.0f, kBarCentre.y - 0.9f, 0});
    EXPECT_LT(inBar + 6, belowBar) << "bar " << inBar << ", sky below it " << belowBar;

    // White text in every label.
    for (float x : {-4.6f, kArabicAt.x, 2.0f}) {
        Vec2 p = rig->pixelOf({x, kArabicAt.y, 0});
        EXPECT_GT(countNear(frame, int(p.x), int(p.y), 30, {255, 255, 255}, 40), 40) << x;
    }
}

// The columns of `f` in [x0, x1) x [y0, y1) that hold any pixel differing from `g`.
struct Span {
    int left = INT32_MAX, right = -1;
};
Span differingColumns(const Frame& f, const Frame& g, int x0, int x1, int y0, int y1) {
    Span s;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (distance(f.at(x, y), g.at(x, y)) > 40) {
                s.left = std::min(s.left, x);
                s.right = std::max(s.right, x);
            }
    return s;
}

TEST_P(ShowcaseTest, ArabicLabelReadsFromTheRight) {
    // Anchored at its left edge, the label drawn without its first letter must match the whole
    // label on the left and lack ink only at the right end, where the first letter goes.
    GameObject* label = nullptr;
    for (auto& o : rig->engine().scene()->objects())
        if (o->text() && o->text()->rightToLeft) label = o.get();
    ASSERT_NE(label, nullptr);
    label->text()->align = TextAlign::Left;
    Vec2 anchor = rig->pixelOf(kArabicAt);
    int x0 = int(anchor.x) - 4, x1 = int(anchor.x) + 400, y0 = int(anchor.y) - 40,
        y1 = int(anchor.y) + 40;

    label->text()->setEnabled(false);
    Frame none = rig->drawFrame();
    label->text()->setEnabled(true);
    Frame whole = rig->drawFrame();
    label->text()->text = std::string(kArabic.substr(kArabicFirstLetter.size()));
    Frame rest = rig->drawFrame();

    Span ink = differingColumns(whole, none, x0, x1, y0, y1);
    ASSERT_GT(ink.right - ink.left, 60) << "the label drew no ink";
    Span missing = differingColumns(whole, rest, x0, x1, y0, y1);
    ASSERT_GE(missing.right, 0) << "dropping the first letter changed nothing";
    int width = ink.right - ink.left;
    EXPECT_GT(missing.left, ink.left + width * 2 / 3)
        << "the first letter is not at the right end: ink " << ink.left << ".." << ink.right
        << ", first letter " << missing.left << ".." << missing.right;
    EXPECT_GE(missing.right, ink.right - 2);
}

TEST_P(ShowcaseTest, OpenDropdownHangsItsRowsOverTheScene) {
    GameObject* language = find("Language");
    ASSERT_NE(language, nullptr);
    Vec2 firstRow = rig->pixelOf({kDropdownAt.x, kDropdownAt.y - 0.5f, 0});
    Vec2 thirdRow = rig->pixelOf({kDropdownAt.x + 0.9f, kDropdownAt.y - 1.5f, 0});
    Rgb rowTint = toRgb(language->dropdown()->tints[Dropdown::Normal]);
    Rgb selected = toRgb(language->dropdown()->tints[Dropdown::Selected]);
    Frame closed = rig->drawFrame();
    EXPECT_LT(countNear(closed, int(thirdRow.x), int(thirdRow.y), 3, rowTint, 25), 10);

    language->dropdown()->setExpanded(true);
    Frame open = rig->drawFrame();
    rig->save(open, outputDir() / ("dropdown_open_" + rendererName(GetParam()) + ".png"));
    // The chosen first row is highlighted; the third row shows the list's own tint.
    EXPECT_GT(countNear(open, int(firstRow.x) + 40, int(firstRow.y), 3, selected, 25), 30);
    EXPECT_GT(countNear(open, int(thirdRow.x), int(thirdRow.y), 3, rowTint, 25), 30);
}

TEST_P(ShowcaseTest, CaptureWritesTheDrawnFrameAsPng) {
    SdlScreenCapture capture(rig->fixture().log);
    std::filesystem::path file = outputDir() / ("capture_" + rendererName(GetParam()) + ".png");
    std::filesystem::remove(file);
    bool called = false, result = false;
    capture.captureAtEndOfFrame(file, [&](bool ok) {
        called = true;
        result = ok;
    });
    EXPECT_TRUE(capture.pending());
    Frame frame = rig->drawFrame();
    capture.serve(rig->window().renderer());
    EXPECT_FALSE(capture.pending());
    ASSERT_TRUE(called);
    ASSERT_TRUE(result);

    SDL_Surface* loaded = IMG_Load(file.string().c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(rgb, nullptr);
    EXPECT_EQ(rgb->w, frame.width);
    EXPECT_EQ(rgb->h, frame.height);
    // Same pixels as the frame read before it was presented.
    int differing = 0;
    for (int y = 0; y < frame.height; y += 7)
        for (int x = 0; x < frame.width; x += 7) {
            const auto* p = static_cast<const std::uint8_t*>(rgb->pixels) + y * rgb->pitch + x * 3;
            if (distance({p[0], p[1], p[2]}, frame.at(x, y)) > 0) ++differing;
        }
    SDL_FreeSurface(rgb);
    EXPECT_EQ(differing, 0);
}

TEST_P(ShowcaseTest, PictureWithoutADrawingIsReportedOnce) {
    GameObject& o = rig->engine().scene()->instantiate(
        [](GameObject& g) {
            g.addSprite(PictureId{200, "mysteryMachine"}, {0.6f, 0.6f}, kGreen, 50);
        },
        {0, -1.8f, 0});
    (void)o;
    for (int i = 0; i < 3; ++i) rig->drawFrame();
    Frame frame = rig->drawFrame();
    auto warnings = std::count_if(
        rig->fixture().log.lines.begin(), rig->fixture().log.lines.end(),
        [](const auto& l) { return l.second.find("mysteryMachine") != std::string::npos; });
    EXPECT_EQ(warnings, 1);
    // It still shows, as a card of its colour.
    Vec2 p = rig->pixelOf({0, -1.8f, 0});
    EXPECT_GT(countNear(frame, int(p.x), int(p.y), 10, toRgb(kGreen), 60), 50);
}

// Once every picture of the screen is kept (the pulsing tutorial square goes through its whole
// second), drawing a frame allocates nothing.
TEST_P(ShowcaseTest, DrawingAFrameAllocatesNothing) {
    struct Counted {
        FramePainter* painter;
        long allocations = 0;
        static void hook(void* self, Engine& engine) {
            auto* c = static_cast<Counted*>(self);
            long before = allocationCount();
            c->painter->draw(engine);
            c->allocations += allocationCount() - before;
        }
    } counted{&rig->painter()};
    Engine& engine = rig->engine();
    engine.setDrawHook(&Counted::hook, &counted);
    for (int i = 0; i < 70; ++i) engine.step();
    counted.allocations = 0;
    for (int i = 0; i < 30; ++i) engine.step();
    engine.setDrawHook(nullptr, nullptr);
    EXPECT_EQ(counted.allocations, 0);
}

INSTANTIATE_TEST_SUITE_P(Renderers, ShowcaseTest,
                         ::testing::Values(Renderer::Software, Renderer::Accelerated),
                         [](const auto& info) { return rendererName(info.param); });

// The star field scrolls down 6.5 units and jumps back; the sky must look the same on both
// sides of the jump.
TEST(StarField, RepeatsEverySixAndAHalfUnits) {
    auto rig = WindowRig::open(Renderer::Software);
    if (!rig) GTEST_SKIP() << "no display to open a window on";
    static float y = 0;
    SceneBuilder build = [](Scene& s) { buildStarFieldAt(s, y); };
    // Where the stars are; their brightness twinkles with time, the sky is far darker.
    auto starsOf = [&](float at) {
        y = at;
        rig->load(build);
        Frame f = rig->drawFrame();
        std::vector<bool> mask(std::size_t(f.width) * f.height);
        for (int py = 0; py < f.height; ++py)
            for (int px = 0; px < f.width; ++px)
                mask[std::size_t(py) * f.width + px] = f.at(px, py).b > 80;
        return mask;
    };
    auto differences = [](const std::vector<bool>& a, const std::vector<bool>& b) {
        std::size_t n = 0;
        for (std::size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
        return n;
    };
    for (float start : {0.0f, -2.0f}) {
        std::vector<bool> top = starsOf(start), bottom = starsOf(start - 6.5f),
                          between = starsOf(start - 3.1f);
        std::size_t starPixels = std::size_t(std::count(top.begin(), top.end(), true));
        EXPECT_GT(starPixels, 300u);
        // A pixel of rounding here and there, no more.
        EXPECT_LT(differences(top, bottom), starPixels / 50) << "from " << start;
        EXPECT_GT(differences(top, between), starPixels / 2) << "the stars do not move";
    }
}

}  // namespace
}  // namespace qv::sdl::testing
