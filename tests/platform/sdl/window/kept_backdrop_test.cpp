// The software renderer's shortcuts change no pixel. After a busy second of the game scene:
//  - it keeps the sky in the window's surface and each frame repaints it only where the last
//    frame drew: a frame drawn that way has exactly the pixels of the same frame painted in full;
//  - it copies the opaque core of each kept picture without blending: the same frame with every
//    picture blended whole has the same pixels;
//  - on a screen that mostly stands still (the home screen) it draws again only the tiles where
//    anything changed: that frame too has exactly the pixels of a full repaint;
//  - it blends labels (stretched and faded ones too) straight into the window's surface: the
//    frame is the one SDL's own copies give, to the blender's rounding;
//  - it keeps each picture in the one form the drawing needs (pixels to blend, or a texture for
//    a scaled view): made again in the other form when the view changes, the pictures land
//    where they did.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "busy_scene.hpp"
#include "platform/scene.hpp"
#include "platform/sdl/window/desktop_share_sheet.hpp"
#include "platform/sdl/window/front_end_overlay.hpp"
#include "scenes/game_scene.hpp"
#include "scenes/home_scene.hpp"
#include "window_rig.hpp"

namespace qv::sdl::testing {
namespace {

using Renderer = WindowSettings::Renderer;

// Plays a busy second, then draws the next frame twice at the same moment of its step:
// as the window draws it, then again after `change` (which may switch a shortcut off).
struct TwoDrawings {
    Frame first, second;
    bool firstPartial = false, secondWhole = false;
    std::size_t firstOpaquePixels = 0;   // copied without blending in the first drawing
    bool firstChangedTilesOnly = false;  // the first drawing drew only the changed tiles
    std::size_t firstLabelsBlended = 0;  // labels blended straight into the surface
    int changedTilesFrames = 0;          // frames of the busy second drawn that way
};

// What the window draws over each frame after the painter, if anything: the muted sign.
struct Over {
    std::unique_ptr<FrontEndOverlay> overlay;
    std::unique_ptr<DesktopShareSheet> sheet;
    void draw(WindowRig& rig) {
        if (overlay) overlay->draw(*sheet, true, rig.engine().screen(), rig.engine().time());
    }
};

// Plays a second of `scene` (moved on by `advance` each frame), then draws the next frame twice
// at the same moment of its step: as the window draws it, then again after `change` (which may
// switch a shortcut off) from nothing.
template <typename Advance>
TwoDrawings drawTwice(WindowRig& rig, void (*change)(FramePainter&), Over& over, Advance advance) {
    struct Hook {
        WindowRig* rig;
        Over* over;
        void (*change)(FramePainter&);
        TwoDrawings result;
        static void frame(void* self, Engine& engine) {
            auto* h = static_cast<Hook*>(self);
            h->rig->painter().draw(engine);
            h->over->draw(*h->rig);
            h->result.changedTilesFrames += h->rig->painter().stats().changedTilesOnly;
        }
        static void twice(void* self, Engine& engine) {
            auto* h = static_cast<Hook*>(self);
            FramePainter& painter = h->rig->painter();
            frame(self, engine);
            h->result.first = h->rig->readFrame();
            h->result.firstPartial = !painter.changedRects().empty();
            h->result.firstChangedTilesOnly = painter.stats().changedTilesOnly;
            if (const PictureCache* cache = painter.pictureCache())
                h->result.firstOpaquePixels = cache->opaquePixels();
            h->result.firstLabelsBlended = painter.labelsBlended();
            h->change(painter);
            painter.repaintAll();
            frame(self, engine);
            h->result.second = h->rig->readFrame();
            h->result.secondWhole = painter.changedRects().empty();
        }
    };
    Hook hook{&rig, &over, change, {}};
    for (int frame = 0; frame < 60; ++frame) {
        advance(frame);
        rig.engine().setDrawHook(&Hook::frame, &hook);
        rig.engine().step();
        rig.window().present(rig.painter().changedRects());
    }
    advance(60);
    rig.engine().setDrawHook(&Hook::twice, &hook);
    rig.engine().step();
    rig.engine().setDrawHook(nullptr, nullptr);
    return hook.result;
}

// The game scene in a busy second.
TwoDrawings drawTwice(WindowRig& rig, void (*change)(FramePainter&), Over& over) {
    Scene& scene = rig.fixture().open("game", buildGameScene);
    rig.fixture().steps(2);  // the pools fill when their owners start
    BusyScene busy(scene);
    return drawTwice(rig, change, over, [&](int frame) { busy.advance(frame); });
}

std::size_t differingBytes(const TwoDrawings& d, const WindowRig& rig, const char* name) {
    if (d.first.rgb.size() != d.second.rgb.size())
        return std::max(d.first.rgb.size(), d.second.rgb.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < d.first.rgb.size(); ++i)
        differing += d.first.rgb[i] != d.second.rgb[i];
    if (differing) {
        rig.save(d.first, outputDir() / (std::string(name) + "_first.png"));
        rig.save(d.second, outputDir() / (std::string(name) + "_second.png"));
    }
    return differing;
}

TEST(SoftwareShortcuts, KeptSkyMatchesAFullRepaint) {
    auto rig = WindowRig::open(Renderer::Software);
    if (!rig) GTEST_SKIP() << "no display to open a window on";
    Over none;
    TwoDrawings d = drawTwice(
        *rig, [](FramePainter&) {}, none);
    // The frame built on the last one and only parts of it would go to the screen.
    ASSERT_TRUE(d.firstPartial);
    EXPECT_TRUE(d.secondWhole);
    EXPECT_EQ(differingBytes(d, *rig, "kept_sky"), 0u) << "see kept_sky_*.png in " << outputDir();
}

TEST(SoftwareShortcuts, OpaqueCoresMatchBlendingWholePictures) {
    auto rig = WindowRig::open(Renderer::Software);
    if (!rig) GTEST_SKIP() << "no display to open a window on";
    Over none;
    TwoDrawings d = drawTwice(
        *rig, [](FramePainter& p) { p.setCopyOpaqueCores(false); }, none);
    ASSERT_GT(d.firstOpaquePixels, 0u) << "some picture has an opaque core";
    EXPECT_EQ(differingBytes(d, *rig, "opaque_cores"), 0u)
        << "see opaque_cores_*.png in " << outputDir();
}

// Labels as the game shows them (the clock, the two halves of the tutorial panel), one of them
// stretched and one faded: blended straight into the surface they land where SDL's copies put
// them, each channel within the two blenders' rounding of the other.
TEST(SoftwareShortcuts, LabelsBlendedDirectlyMatchSdlsCopies) {
    auto rig = WindowRig::open(Renderer::Software);
    if (!rig) GTEST_SKIP() << "no display to open a window on";
    Scene& scene = rig->fixture().open("game", buildGameScene);
    rig->fixture().steps(2);
    BusyScene busy(scene);
    std::vector<GameObject*> labels;
    for (const auto& holder : scene.objects())
        if (holder->text() && holder->activeSelf() && !holder->text()->text.empty())
            labels.push_back(holder.get());
    ASSERT_GE(labels.size(), 2u);
    labels[0]->transform().setLocalScale({1.3f, 0.8f, 1});
    labels[1]->text()->color.a = 0.55f;
    Over none;
    TwoDrawings d = drawTwice(
        *rig, [](FramePainter& p) { p.setBlendLabelsDirectly(false); }, none,
        [&](int frame) { busy.advance(frame); });
    ASSERT_GE(d.firstLabelsBlended, labels.size());
    ASSERT_EQ(d.first.rgb.size(), d.second.rgb.size());
    std::size_t differing = 0, far = 0;
    for (std::size_t i = 0; i < d.first.rgb.size(); ++i) {
        int gap = std::abs(int(d.first.rgb[i]) - int(d.second.rgb[i]));
        differing += gap != 0;
        far += gap > 2;
    }
    if (far) {
        rig->save(d.first, outputDir() / "labels_direct.png");
        rig->save(d.second, outputDir() / "labels_sdl.png");
    }
    EXPECT_EQ(far, 0u) << differing << " bytes differ; see labels_*.png in " << outputDir();
}

// Channels more than `tolerance` apart; saves both frames when any are.
std::size_t farBytes(const Frame& a, const Frame& b, int tolerance, const WindowRig& rig,
                     const char* name) {
    if (a.rgb.size() != b.rgb.size()) return std::max(a.rgb.size(), b.rgb.size());
    std::size_t far = 0;
    for (std::size_t i = 0; i < a.rgb.size(); ++i)
        far += std::abs(int(a.rgb[i]) - int(b.rgb[i])) > tolerance;
    if (far) {
        rig.save(a, outputDir() / (std::string(name) + "_a.png"));
        rig.save(b, outputDir() / (std::string(name) + "_b.png"));
    }
    return far;
}

// The home screen drawn as the window draws it, then the same moment with a clip rectangle set
// (SDL then cuts the drawing, around all of it here, so the pictures are made again as textures
// and copied by SDL), then with it taken off again (made again as pixels to blend). A logical
// size drawn at its own size (a replay in a window of the recorded size) only places the view:
// the pictures stay pixels to blend.
TEST(SoftwareShortcuts, PicturesMadeAgainForAnotherViewLandWhereTheyDid) {
    auto rig = WindowRig::open(Renderer::Software);
    if (!rig) GTEST_SKIP() << "no display to open a window on";
    rig->fixture().open("home", buildHomeScene);
    rig->fixture().steps(2);
    for (int i = 0; i < 30; ++i) rig->drawFrame();
    struct Hook {
        WindowRig* rig;
        Frame direct, scaled, again;
        bool directBefore = false, directScaled = true, directAgain = false;
        static void draw(void* self, Engine& engine) {
            auto* h = static_cast<Hook*>(self);
            FramePainter& painter = h->rig->painter();
            SDL_Renderer* renderer = h->rig->window().renderer();
            Screen screen = engine.screen();
            painter.draw(engine);
            h->direct = h->rig->readFrame();
            h->directBefore = painter.pictureCache()->blendsDirectly();
            SDL_Rect all{0, 0, screen.width, screen.height};
            SDL_RenderSetClipRect(renderer, &all);
            painter.repaintAll();
            painter.draw(engine);
            h->scaled = h->rig->readFrame();
            h->directScaled = painter.pictureCache()->blendsDirectly();
            SDL_RenderSetClipRect(renderer, nullptr);
            SDL_RenderSetLogicalSize(renderer, screen.width, screen.height);
            painter.repaintAll();
            painter.draw(engine);
            h->again = h->rig->readFrame();
            h->directAgain = painter.pictureCache()->blendsDirectly();
            SDL_RenderSetLogicalSize(renderer, 0, 0);
        }
    };
    Hook hook{rig.get(), {}, {}, {}};
    rig->engine().setDrawHook(&Hook::draw, &hook);
    rig->engine().step();
    rig->engine().setDrawHook(nullptr, nullptr);
    ASSERT_TRUE(hook.directBefore);
    ASSERT_FALSE(hook.directScaled) << "a clipped view draws the pictures as textures";
    ASSERT_TRUE(hook.directAgain) << "a logical size at its own size blends them";
    // SDL's blender cuts where the wide one rounds: where a label lies over a picture over the
    // sky the two part by up to 4 steps. A picture a pixel off parts by far more at its edges.
    EXPECT_EQ(farBytes(hook.direct, hook.scaled, 4, *rig, "pictures_as_textures"), 0u)
        << "see pictures_as_textures_*.png in " << outputDir();
    // Back in the first form, the frame is the first one exactly.
    EXPECT_EQ(farBytes(hook.direct, hook.again, 0, *rig, "pictures_made_again"), 0u)
        << "see pictures_made_again_*.png in " << outputDir();
}

// The muted sign is translucent and drawn over every frame: the sky comes back under it, or
// it would darken frame after frame.
TEST(SoftwareShortcuts, KeptSkyUnderTheWindowsOwnSignsMatchesAFullRepaint) {
    auto rig = WindowRig::open(Renderer::Software);
    if (!rig) GTEST_SKIP() << "no display to open a window on";
    Over muted;
    muted.sheet = std::make_unique<DesktopShareSheet>(rig->fixture().log);
    muted.overlay = std::make_unique<FrontEndOverlay>(rig->window().renderer(), rig->text());
    muted.overlay->setDamage(&rig->painter().drawnOver());
    TwoDrawings d = drawTwice(
        *rig, [](FramePainter&) {}, muted);
    ASSERT_TRUE(d.firstPartial);
    EXPECT_EQ(differingBytes(d, *rig, "kept_sky_signs"), 0u)
        << "see kept_sky_signs_*.png in " << outputDir();
}

// The home screen waits with its panels, buttons and title still, the stars twinkling over a
// second, one button sliding across another and the stars of the sky: only the tiles where
// anything changed are drawn again, and the frame is the one a full repaint gives.
TEST(SoftwareShortcuts, ChangedTilesOnlyMatchAFullRepaint) {
    auto rig = WindowRig::open(Renderer::Software);
    if (!rig) GTEST_SKIP() << "no display to open a window on";
    Scene& scene = rig->fixture().open("home", buildHomeScene);
    rig->fixture().steps(2);
    GameObject* mover = nullptr;
    for (const auto& holder : scene.objects())
        if (holder->sprite() && holder->activeSelf() && holder->tag() != "Stars")
            mover = holder.get();
    ASSERT_NE(mover, nullptr);
    Vec3 from = mover->transform().position();
    Over none;
    TwoDrawings d = drawTwice(
        *rig, [](FramePainter&) {}, none,
        [&](int frame) {
            // Still for a while, then sliding (over whatever lies below it).
            float k = frame < 20 ? 0.0f : float(frame - 20) * 0.05f;
            mover->transform().setPosition({from.x + k, from.y - k * 0.5f, from.z});
        });
    EXPECT_GT(d.changedTilesFrames, 30) << "most frames drew only their changed tiles";
    ASSERT_TRUE(d.firstChangedTilesOnly);
    EXPECT_TRUE(d.secondWhole);
    EXPECT_EQ(differingBytes(d, *rig, "changed_tiles"), 0u)
        << "see changed_tiles_*.png in " << outputDir();
}

}  // namespace
}  // namespace qv::sdl::testing
