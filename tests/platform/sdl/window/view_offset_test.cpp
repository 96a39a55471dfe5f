// A letterboxed window (narrower than 4:3 or wider than 21:9) and a replay shown at its
// recorded size draw at the output's own scale, only placed in it: they take the filling
// window's fast path (the sky kept between frames, pictures and labels blended straight into
// the window's surface, only the changed tiles presented) and what reaches the X screen is the
// same moment repainted in full, bars included, and what SDL's own copies draw there.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "busy_scene.hpp"
#include "platform/sdl/window/input_mapping.hpp"
#include "scenes/game_scene.hpp"
#include "window_rig.hpp"

namespace qv::sdl::testing {
namespace {

using Renderer = WindowSettings::Renderer;

struct ViewCase {
    const char* name;
    int width, height;  // the window
    bool letterboxed;   // the view is the largest 21:9 or 4:3 box, with bars around it
    bool logical;       // the view is set as a logical size (a replay of the window's size)
};

// Channels more than `tolerance` steps apart.
std::size_t farBytes(const Frame& a, const Frame& b, int tolerance) {
    if (a.rgb.size() != b.rgb.size()) return std::max(a.rgb.size(), b.rgb.size());
    std::size_t far = 0;
    for (std::size_t i = 0; i < a.rgb.size(); ++i)
        far += std::abs(int(a.rgb[i]) - int(b.rgb[i])) > tolerance;
    return far;
}

// The last frame of a busy second three ways: as the window draws and presents it, repainted
// in full, and drawn the slow way (a clip rectangle around the whole output sends every
// picture and label through SDL's copies), each read back from the X screen.
struct ThreeWays {
    WindowRig* rig = nullptr;
    std::string name;
    Frame shown, repainted, slow, slowWhole;
    // Also the slow way with every picture copied whole, not its opaque core apart.
    bool wholeToo = false;
    bool partial = false, direct = false, slowDirect = true;
    std::size_t labelsBlended = 0;
    static void hook(void* self, Engine& engine) {
        auto* h = static_cast<ThreeWays*>(self);
        FramePainter& painter = h->rig->painter();
        Window& window = h->rig->window();
        painter.draw(engine);
        h->partial = !painter.changedRects().empty();
        h->direct = painter.pictureCache()->blendsDirectly();
        h->labelsBlended = painter.labelsBlended();
        window.present(painter.changedRects());
        h->shown = grabXScreen(outputDir() / (h->name + "_shown.png"));
        painter.repaintAll();
        painter.draw(engine);
        window.present();
        h->repainted = grabXScreen(outputDir() / (h->name + "_repainted.png"));
        int w = 0, h2 = 0;
        SDL_GetRendererOutputSize(window.renderer(), &w, &h2);
        // The clip is in the renderer's units: a logical size's where one is set.
        int logicalW = 0, logicalH = 0;
        SDL_RenderGetLogicalSize(window.renderer(), &logicalW, &logicalH);
        if (logicalW > 0) {
            w = std::max(w, logicalW);
            h2 = std::max(h2, logicalH);
        }
        SDL_Rect all{0, 0, w, h2};
        SDL_RenderSetClipRect(window.renderer(), &all);
        painter.repaintAll();
        painter.draw(engine);
        h->slowDirect = painter.pictureCache()->blendsDirectly();
        window.present();
        h->slow = grabXScreen(outputDir() / (h->name + "_slow.png"));
        if (h->wholeToo) {
            painter.setCopyOpaqueCores(false);
            painter.repaintAll();
            painter.draw(engine);
            window.present();
            painter.setCopyOpaqueCores(true);
            h->slowWhole = grabXScreen(outputDir() / (h->name + "_slow_whole.png"));
        }
        SDL_RenderSetClipRect(window.renderer(), nullptr);
    }
};

TEST(ViewOffset, LetterboxedAndReplayViewsTakeTheFastPathAndLookTheSame) {
    if (std::system("command -v import > /dev/null") != 0)
        FAIL() << "ImageMagick's import is needed to read the X screen (scripts/packages.txt)";
    const ViewCase cases[] = {
        {"letterboxed_wide", 1600, 600, true, false},
        {"letterboxed_narrow", 900, 800, true, false},
        {"replay_at_its_size", 1280, 720, false, true},
    };
    for (const ViewCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<ViewRect> view;
        if (c.letterboxed) view = landscapeView(c.width, c.height);
        auto rig = WindowRig::open(Renderer::Software, c.width, c.height, view);
        if (!rig) GTEST_SKIP() << "no display to open a window on";
        if (c.letterboxed) {
            ASSERT_FALSE(view->fills(rig->window().metrics()));
        }
        if (c.logical) rig->window().setLogicalScreen(rig->engine().screen());
        Scene& scene = rig->fixture().open("game", buildGameScene);
        rig->fixture().steps(2);  // the pools fill when their owners start
        BusyScene busy(scene);
        Engine& engine = rig->engine();
        for (int frame = 0; frame < 60; ++frame) {
            busy.advance(frame);
            engine.setDrawHook(&FramePainter::hook, &rig->painter());
            engine.step();
            rig->window().present(rig->painter().changedRects());
        }
        busy.advance(60);
        ThreeWays three;
        three.rig = rig.get();
        three.name = std::string("view_") + c.name;
        engine.setDrawHook(&ThreeWays::hook, &three);
        engine.step();
        engine.setDrawHook(nullptr, nullptr);
        EXPECT_TRUE(three.direct) << "the pictures go through SDL's copies";
        EXPECT_TRUE(three.partial) << "the whole output is presented every frame";
        EXPECT_GT(three.labelsBlended, 0u) << "the labels go through SDL's copies";
        ASSERT_FALSE(three.slowDirect);
        ASSERT_FALSE(three.shown.rgb.empty()) << "import could not read the X screen";
        EXPECT_EQ(farBytes(three.shown, three.repainted, 0), 0u)
            << "compare " << three.name << "_shown.png with _repainted.png in " << outputDir();
        // SDL's blender cuts where the wide one rounds, a step for each translucent layer: up to
        // 6 where a burst lies over a shape's glow over the sky (as in a filling window). A
        // picture or label a pixel off parts by far more at its edges.
        EXPECT_EQ(farBytes(three.repainted, three.slow, 8), 0u)
            << "compare " << three.name << "_repainted.png with _slow.png in " << outputDir();
    }
}

// A replay recorded in a window of another size is scaled to fit its window. It takes the same
// fast path, its pictures and labels sampled as SDL's stretch samples them, and what reaches
// the X screen is the same moment repainted in full, and what SDL's own copies draw there
// (within the same rounding as above).
TEST(ViewOffset, ScaledReplayViewsLookTheSame) {
    if (std::system("command -v import > /dev/null") != 0)
        FAIL() << "ImageMagick's import is needed to read the X screen (scripts/packages.txt)";
    struct ScaledCase {
        const char* name;
        int width, height;  // the window
        Screen recorded;    // the screen the recording was made on
    };
    const ScaledCase cases[] = {
        {"replay_recorded_smaller", 1280, 720, {960, 540}},
        {"replay_recorded_larger", 1280, 720, {1920, 1080}},
        {"replay_recorded_other_shape", 1280, 720, {1000, 700}},
    };
    for (const ScaledCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto rig = WindowRig::open(Renderer::Software, c.width, c.height);
        if (!rig) GTEST_SKIP() << "no display to open a window on";
        Engine& engine = rig->engine();
        // As a replay does: the recorded screen reaches the engine as an input, and the window
        // is scaled from it.
        engine.input().resize(c.recorded.width, c.recorded.height);
        Scene& scene = rig->fixture().open("game", buildGameScene);
        rig->fixture().steps(2);  // the pools fill when their owners start
        ASSERT_EQ(engine.screen().width, c.recorded.width);
        ASSERT_EQ(engine.screen().height, c.recorded.height);
        rig->window().setLogicalScreen(engine.screen());
        BusyScene busy(scene);
        for (int frame = 0; frame < 60; ++frame) {
            busy.advance(frame);
            engine.setDrawHook(&FramePainter::hook, &rig->painter());
            engine.step();
            rig->window().present(rig->painter().changedRects());
        }
        busy.advance(60);
        ThreeWays three;
        three.rig = rig.get();
        three.name = std::string("view_") + c.name;
        three.wholeToo = true;
        engine.setDrawHook(&ThreeWays::hook, &three);
        engine.step();
        engine.setDrawHook(nullptr, nullptr);
        EXPECT_TRUE(three.direct) << "the pictures go through SDL's copies";
        EXPECT_TRUE(three.partial) << "the whole output is presented every frame";
        EXPECT_GT(three.labelsBlended, 0u) << "the labels go through SDL's copies";
        ASSERT_FALSE(three.slowDirect);
        // A core stretched apart from its rim leaves a row or column of sky between them.
        EXPECT_EQ(farBytes(three.slow, three.slowWhole, 0), 0u)
            << "compare " << three.name << "_slow.png with _slow_whole.png in " << outputDir();
        ASSERT_FALSE(three.shown.rgb.empty()) << "import could not read the X screen";
        EXPECT_EQ(farBytes(three.shown, three.repainted, 0), 0u)
            << "compare " << three.name << "_shown.png with _repainted.png in " << outputDir();
        // Up to 5 steps where translucent layers meet (the wide blender against SDL's); a
        // picture or label sampled a column off parts by far more.
        EXPECT_EQ(farBytes(three.repainted, three.slow, 6), 0u)
            << "compare " << three.name << "_repainted.png with _slow.png in " << outputDir();
    }
}

}  // namespace
}  // namespace qv::sdl::testing
