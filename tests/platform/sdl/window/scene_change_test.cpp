// What reaches the X screen when the scene changes is the new scene whole. The window presents
// only the tiles a frame changed, and a new scene changes all of it: after a click on the home
// screen's song button the song choice on the screen (read back from the X server with
// ImageMagick's `import`, as a person's screenshot would) must be the very picture a full repaint
// of the same frame puts there, with no tile of the home screen left standing.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/scene.hpp"
#include "platform/sdl/window/event_pump.hpp"
#include "scenes/scenes.hpp"
#include "window_rig.hpp"

namespace qv::sdl::testing {
namespace {

using Renderer = WindowSettings::Renderer;

std::size_t differingPixels(const Frame& a, const Frame& b) {
    if (a.width != b.width || a.height != b.height) return std::size_t(-1);
    std::size_t n = 0;
    for (std::size_t i = 0; i < a.rgb.size(); i += 3)
        n += a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2];
    return n;
}

// Draws the frame of this step as the window does and grabs the screen, then draws the same
// moment again from nothing, presents all of it and grabs the screen again.
struct ScreenTwice {
    WindowRig* rig;
    Frame asShown, repainted;
    static void hook(void* self, Engine& engine) {
        auto* h = static_cast<ScreenTwice*>(self);
        FramePainter& painter = h->rig->painter();
        painter.draw(engine);
        h->rig->window().present(painter.changedRects());
        h->asShown = grabXScreen(outputDir() / "scene_change_shown.png");
        painter.repaintAll();
        painter.draw(engine);
        h->rig->window().present();
        h->repainted = grabXScreen(outputDir() / "scene_change_repainted.png");
    }
};

TEST(SceneChange, SongChoiceAfterAClickReachesTheScreenWhole) {
    if (std::system("command -v import > /dev/null") != 0)
        FAIL() << "ImageMagick's import is needed to read the X screen (scripts/packages.txt)";
    auto rig = WindowRig::open(Renderer::Software, 1280, 720);
    if (!rig) GTEST_SKIP() << "no display to open a window on";
    ASSERT_TRUE(rig->window().software());
    Engine& engine = rig->engine();
    registerScenes(engine);
    engine.loadScene("home");
    EventPump pump(rig->window());
    auto frame = [&] {
        pump.poll(engine.input(), nullptr, true);
        engine.setDrawHook(&FramePainter::hook, &rig->painter());
        engine.step();
        engine.setDrawHook(nullptr, nullptr);
        rig->window().present(rig->painter().changedRects());
    };
    // The home screen stands for a second and a half: its pictures are made, and frames
    // present only the tiles where its stars twinkle.
    for (int i = 0; i < 90; ++i) frame();
    ASSERT_EQ(engine.scene()->name(), "home");
    GameObject* song = nullptr;
    for (const auto& holder : engine.scene()->objects())
        if (holder->name() == "SongButton") song = holder.get();
    ASSERT_NE(song, nullptr);
    // A left click on the button, as SDL hands it over (window points, y down).
    Vec2 at = rig->pixelOf(song->transform().position());
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.windowID = SDL_GetWindowID(rig->window().sdlWindow());
    click.button.button = SDL_BUTTON_LEFT;
    click.button.state = SDL_PRESSED;
    click.button.clicks = 1;
    click.button.x = int(at.x);
    click.button.y = int(at.y);
    SDL_PushEvent(&click);
    click.type = SDL_MOUSEBUTTONUP;
    click.button.state = SDL_RELEASED;
    SDL_PushEvent(&click);
    for (int i = 0; i < 120 && engine.scene()->name() != "songChoice"; ++i) frame();
    ASSERT_EQ(engine.scene()->name(), "songChoice") << "the click did not reach the song button";
    // A few frames of the new scene, each presenting what it changed, then the one compared.
    for (int i = 0; i < 10; ++i) frame();
    ScreenTwice twice{rig.get(), {}, {}};
    engine.setDrawHook(&ScreenTwice::hook, &twice);
    engine.step();
    engine.setDrawHook(nullptr, nullptr);
    ASSERT_FALSE(twice.asShown.rgb.empty()) << "import could not read the X screen";
    ASSERT_FALSE(twice.repainted.rgb.empty()) << "import could not read the X screen";
    EXPECT_EQ(differingPixels(twice.asShown, twice.repainted), 0u)
        << "pixels of an earlier scene left on the screen: compare scene_change_shown.png with "
           "scene_change_repainted.png in "
        << outputDir();
}

// The pictures the game scene made ahead (every turn of every shape, every moment of every
// burst) go with the scene: once the next scene's first frame is drawn only what that frame
// drew is kept.
TEST(SceneChange, TheOldScenesPicturesGoWhenTheNextSceneIsUp) {
    auto rig = WindowRig::open(Renderer::Software, 1280, 720);
    if (!rig) GTEST_SKIP() << "no display to open a window on";
    Engine& engine = rig->engine();
    registerScenes(engine);
    engine.loadScene("game");
    for (int i = 0; i < 240 && (i < 2 || rig->painter().spritesToPrepare() > 0); ++i)
        rig->drawFrame();
    ASSERT_EQ(rig->painter().spritesToPrepare(), 0u) << "the game's pictures were not all made";
    const PictureCache* cache = rig->painter().pictureCache();
    ASSERT_NE(cache, nullptr);
    std::size_t gameBytes = cache->keptBytes();
    ASSERT_GT(cache->size(), 100u);
    engine.loadScene("home");
    rig->drawFrame();
    ASSERT_EQ(engine.scene()->name(), "home");
    EXPECT_LE(cache->size(), rig->painter().stats().spritesDrawn);
    EXPECT_LT(cache->keptBytes(), gameBytes / 10);
}

// The tutorial's square goes once it is tapped: its turns, made ahead with the scene, are let
// go a few seconds later, and nothing the scene still shows is made again.
TEST(SceneChange, PicturesOfAnObjectThatWentGoWithIt) {
    auto rig = WindowRig::open(Renderer::Software, 1280, 720);
    if (!rig) GTEST_SKIP() << "no display to open a window on";
    Engine& engine = rig->engine();
    registerScenes(engine);
    engine.loadScene("game");
    for (int i = 0; i < 240 && (i < 2 || rig->painter().spritesToPrepare() > 0); ++i)
        rig->drawFrame();
    ASSERT_EQ(rig->painter().spritesToPrepare(), 0u) << "the game's pictures were not all made";
    const PictureCache* cache = rig->painter().pictureCache();
    GameObject* square = engine.scene()->findWithTag("HowToPlaySquare");
    ASSERT_NE(square, nullptr) << "a first game shows the tutorial";
    std::size_t before = cache->keptBytes(), count = cache->size();
    engine.scene()->destroy(*square);
    std::size_t made = 0;
    for (std::uint64_t i = 0;
         i < PictureCache::kEvictAfterFrames + 2 * PictureCache::kEvictScanEvery; ++i) {
        rig->drawFrame();
        made += cache->madeLastFrame();
    }
    EXPECT_LT(cache->size(), count);
    EXPECT_LT(cache->keptBytes(), before * 19 / 20) << "the square's turns are a tenth of it";
    EXPECT_EQ(made, 0u) << "a picture the scene still shows was let go and made again";
}

}  // namespace
}  // namespace qv::sdl::testing
