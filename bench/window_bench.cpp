// What a drawn frame of the desktop window costs in CPU time with SDL's software renderer at
// 1920 x 1080 (and at the window's first size, 1280 x 720), the renderer the window picks where the
// only GL is a CPU rasterizer (run it under `xvfb-run -a -s "-screen 0 1920x1080x24"`):
//  - BareClearAndPresent: a window that only clears and presents, the floor any frame pays;
//  - GamePlay: the real game scene played by the autopilot (a new game whenever one ends), the
//    steady play a person sees; GamePlayWithSong also streams the game's song through SDL's
//    dummy audio driver, so the synthesizer's cost on its audio thread counts too;
//  - HomeScreen: the home scene as it waits for a tap;
//  - LeaderboardLongNames: the leaderboard screen with every name of the page too long for its
//    column (25 wide letters, a long Arabic name), each drawn cut with an ellipsis;
//  - GameSceneSwarm: the real game scene in the middle of a busy game, 20 shapes on screen
//    flying in and spinning, 10 bullets in flight, 4 of the 20 explosions going off (the autopilot
//    and a quick player fire at most 8 times a second and each explosion shows 0.4 s), the star
//    field and three labels, with the rest of the pools parked off screen (about 150 objects).
// Counters report the heap allocations per frame (none is the rule in steady state), the
// pictures made anew while measuring (none is the rule: a scene makes its pictures when it
// loads), and the process's peak and current memory. Every case presents the way the game's
// window does: only the boxes that changed when the renderer allows it.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

#include "art/game_picture_book.hpp"
#include "music/clips.hpp"
#include "music/game_sound_bank.hpp"
#include "platform/headless/input_driver.hpp"
#include "platform/scene.hpp"
#include "platform/sdl/audio/sdl_audio_sink.hpp"
#include "platform/sdl/text/text_renderer.hpp"
#include "platform/sdl/window/frame_painter.hpp"
#include "platform/sdl/window/input_mapping.hpp"
#include "platform/sdl/window/sdl_window.hpp"
#include "scenes/game_scene.hpp"
#include "scenes/home_scene.hpp"
#include "scenes/leaderboard_scene.hpp"
#include "scenes/scenes.hpp"
#include "support/allocation_counter.hpp"
#include "support/engine_fixture.hpp"

namespace qv::sdl {
namespace {

// VmHWM and VmRSS from /proc/self/status, in megabytes.
double statusMegabytes(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0) return std::atof(line.c_str() + std::strlen(field)) / 1024.0;
    return 0;
}

// The window at the size the benchmark's arguments give.
std::unique_ptr<Window> openWindow(const benchmark::State& state, Log& log) {
    WindowSettings settings;
    settings.width = int(state.range(0));
    settings.height = int(state.range(1));
    settings.resizable = false;
    settings.renderer = WindowSettings::Renderer::Software;
    return Window::open(settings, log);
}

void drainEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
}

void BareClearAndPresent(benchmark::State& state) {
    MemoryLog log;
    auto window = openWindow(state, log);
    if (!window) {
        state.SkipWithError("no display; run under xvfb-run");
        return;
    }
    SDL_Renderer* r = window->renderer();
    for (auto _ : state) {
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        window->present();
        drainEvents();
    }
}

// Puts the game scene in the middle of a busy game and moves it along each frame. The game's
// own behaviours are switched off so nothing ends the game; what is drawn is the scene's
// real content.
class Swarm {
  public:
    explicit Swarm(Scene& scene) {
        int shapes = 0, bullets = 0, explosions = 0;
        for (const auto& holder : scene.objects()) {
            GameObject& o = *holder;
            for (const auto& b : o.behaviours()) b->setEnabled(false);
            if (o.collider()) o.collider()->setEnabled(false);
            const std::string& tag = o.tag();
            if (tag == "HowToPlay" || tag == "HowToPlaySquare") o.setActive(false);
            if (tag == "centerdot") dot_ = &o;
            if (tag == "Stars") stars_ = &o;
            bool shape =
                tag == "square" || tag == "diamond" || tag == "circle" || tag == "triangle";
            if (shape && shapes < kShapes && perTag(tag) < kShapes / 4) {
                o.setActive(true);
                shapes_[shapes++] = &o;
            } else if (tag == "rayBullet" && bullets < kBullets) {
                o.setActive(true);
                bullets_[bullets++] = &o;
            } else if (tag == "explosion" && explosions < kExplosions) {
                explosions_[explosions++] = &o;
            }
            if (shape) ++tagCount_[tagIndex(tag)];
        }
        objects_ = scene.objects().size();
    }

    std::size_t objects() const { return objects_; }

    // One frame of motion: shapes close in on the dot and spin, bullets fly out, explosions go
    // off one after another, the sky scrolls.
    void advance(int frame, float dt) {
        float t = float(frame) * dt;
        for (int i = 0; i < kShapes; ++i) {
            if (!shapes_[i]) continue;
            float angle = float(i) * 360.0f / kShapes;
            float r = 6.5f - std::fmod(t * 0.9f + float(i) * 0.31f, 5.6f);
            Vec2 p = rotateVector({r, 0}, angle);
            Transform& tr = shapes_[i]->transform();
            tr.setPosition({p.x * 0.95f, p.y * 0.55f, 0});
            tr.rotate(-240.0f * dt);
        }
        for (int i = 0; i < kBullets; ++i) {
            if (!bullets_[i]) continue;
            float angle = float(i) * 36.0f + 10.0f;
            float d = 0.75f + std::fmod(t * 8.4f + float(i) * 0.7f, 7.0f);
            Vec2 p = rotateVector({d, 0}, angle);
            bullets_[i]->transform().setPosition({p.x, p.y, 0});
            bullets_[i]->transform().setRotation(angle - 45);
        }
        // Each explosion bursts for its 0.4 s (24 frames), rests one frame and bursts again
        // somewhere else; their bursts are spread out, so all of them show at once.
        for (int k = 0; k < kExplosions; ++k) {
            GameObject* e = explosions_[k];
            if (!e) continue;
            int phase = (frame + k * 6) % 25;
            if (phase == 24) {
                e->setActive(false);
            } else if (phase == 0 || !e->activeSelf()) {
                float a = float(frame + k * 37) * 47.0f;
                Vec2 p = rotateVector({2.0f + float((frame + k) % 7) * 0.5f, 0}, a);
                e->transform().setPosition({p.x, p.y * 0.6f, 0});
                e->setActive(true);
            }
        }
        if (dot_) dot_->transform().rotate(-180.0f * dt);
        if (stars_) {
            Vec3 s = stars_->transform().position();
            s.y -= 10.0f * dt;
            if (s.y < -6.5f) s.y += 6.5f;
            stars_->transform().setPosition(s);
        }
    }

  private:
    static constexpr int kShapes = 20, kBullets = 10, kExplosions = 4;
    static int tagIndex(const std::string& tag) {
        return tag == "square" ? 0 : tag == "diamond" ? 1 : tag == "circle" ? 2 : 3;
    }
    int perTag(const std::string& tag) const { return tagCount_[tagIndex(tag)]; }

    GameObject* shapes_[kShapes] = {};
    GameObject* bullets_[kBullets] = {};
    GameObject* explosions_[kExplosions] = {};
    GameObject* dot_ = nullptr;
    GameObject* stars_ = nullptr;
    int tagCount_[4] = {};
    std::size_t objects_ = 0;
};

// The draw hook, counting what the drawing itself allocates apart from the rest of the step
// (the headless sound stand-in keeps a list of every clip started).
struct CountedPainter {
    FramePainter* painter;
    std::size_t allocations = 0, made = 0;
    static void hook(void* self, Engine& engine) {
        auto* c = static_cast<CountedPainter*>(self);
        std::size_t before = std::size_t(allocationCount());
        c->painter->draw(engine);
        c->allocations += std::size_t(allocationCount()) - before;
        if (const PictureCache* cache = c->painter->pictureCache())
            c->made += cache->madeLastFrame();
    }
};

void reportFrames(benchmark::State& state, const FramePainter& painter,
                  const CountedPainter& counted, std::size_t allocs, std::int64_t frames,
                  std::size_t objects) {
    const FramePainter::Stats& s = painter.stats();
    state.counters["objects"] = double(objects);
    state.counters["sprites_on_screen"] = double(s.spritesDrawn);
    state.counters["triangles"] = double(s.triangles);
    state.counters["labels"] = double(s.labels);
    state.counters["kept_pictures"] = double(painter.cachedPictures());
    state.counters["made_ahead"] = double(painter.preparedPictures());
    state.counters["left_to_make_ahead"] = double(painter.spritesToPrepare());
    state.counters["made_while_measured"] = double(counted.made);
    if (const PictureCache* cache = painter.pictureCache()) {
        state.counters["kept_pictures_MB"] = double(cache->keptBytes()) / (1024.0 * 1024.0);
        state.counters["copied_pixels"] = double(cache->copiedPixels());
        state.counters["opaque_pixels"] = double(cache->opaquePixels());
    }
    state.counters["allocs_per_frame"] = frames ? double(allocs) / double(frames) : 0;
    state.counters["allocs_per_draw"] = frames ? double(counted.allocations) / double(frames) : 0;
    state.counters["VmHWM_MB"] = statusMegabytes("VmHWM:");
    state.counters["VmRSS_MB"] = statusMegabytes("VmRSS:");
}

// A scene played as the game's window plays it: the draw hook in each step, then a present
// of what changed. `play` runs before each step (the autopilot, or nothing).
// How the scene is placed in the window: filling it, in a 21:9 or 4:3 box with bars around it
// (a window of another shape), at a logical size of the window's own size (a replay of a
// recording made at that size), or at the benchmark's third and fourth arguments scaled to fit
// (a replay of a recording made in a window of another size).
enum class View { Filling, Letterboxed, Replay, ReplayScaled };

void playScene(benchmark::State& state, const char* name, SceneBuilder build, bool autopilot,
               bool song, View view = View::Filling,
               void (*prepare)(qv::testing::EngineFixture&) = nullptr) {
    MemoryLog windowLog;
    auto window = openWindow(state, windowLog);
    if (!window) {
        state.SkipWithError("no display; run under xvfb-run");
        return;
    }
    std::unique_ptr<SdlAudioSink> audio;
    static const GameSoundBank bank;
    if (song) {
        audio = SdlAudioSink::open(windowLog, bank);
        if (!audio->hasDevice()) {
            state.SkipWithError("no audio device (set SDL_AUDIODRIVER=dummy)");
            return;
        }
        audio->play(1, clips::songs[0], true);
    }
    Screen screen = window->drawableSize();
    if (view == View::Letterboxed) {
        ViewRect box = landscapeView(screen.width, screen.height);
        window->setViewport(box);
        screen = {box.w, box.h};
    }
    if (view == View::ReplayScaled) screen = {int(state.range(2)), int(state.range(3))};
    if (view == View::Replay || view == View::ReplayScaled) window->setLogicalScreen(screen);
    qv::testing::EngineFixture fixture({screen, 60, 1});
    if (prepare) prepare(fixture);
    fixture.open(name, build);
    Engine& engine = *fixture.engine;
    std::unique_ptr<InputDriver> driver = autopilot ? makeAutopilot() : nullptr;
    TextRenderer text(fixture.log);
    GamePictureBook pictures;
    FramePainter painter(window->renderer(), text, fixture.log, pictures,
                         FramePainterOptions::forRenderer(true));
    CountedPainter counted{&painter};
    engine.setDrawHook(&CountedPainter::hook, &counted);
    double overAt = -1;
    auto drawFrame = [&] {
        if (driver) driver->beforeStep(engine);
        engine.step();
        window->present(painter.changedRects());
        drainEvents();
        // A game that ended starts again two seconds later, as the home screen's play would.
        Scene* scene = engine.scene();
        GameObject* dot = autopilot && scene ? scene->findWithTag("centerdot") : nullptr;
        if (dot && !dot->sprite()->enabled()) {
            if (overAt < 0) overAt = engine.sceneTime();
            if (engine.sceneTime() - overAt > 2.0) {
                engine.loadScene(name);
                overAt = -1;
            }
        }
    };
    for (int i = 0; i < 600; ++i) drawFrame();
    std::size_t before = std::size_t(allocationCount());
    counted.allocations = counted.made = 0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        drawFrame();
        ++frames;
    }
    std::size_t allocs = std::size_t(allocationCount()) - before;
    reportFrames(state, painter, counted, allocs, frames,
                 engine.scene() ? engine.scene()->objects().size() : 0);
}

void GamePlay(benchmark::State& state) {
    playScene(state, "game", buildGameScene, true, false);
}
void GamePlayWithSong(benchmark::State& state) {
    playScene(state, "game", buildGameScene, true, true);
}
void GamePlayLetterboxed(benchmark::State& state) {
    playScene(state, "game", buildGameScene, true, false, View::Letterboxed);
}
void GamePlayReplayView(benchmark::State& state) {
    playScene(state, "game", buildGameScene, true, false, View::Replay);
}
void GamePlayReplayScaled(benchmark::State& state) {
    playScene(state, "game", buildGameScene, true, false, View::ReplayScaled);
}
void HomeScreen(benchmark::State& state) {
    playScene(state, "home", buildHomeScene, false, false);
}

void LeaderboardLongNames(benchmark::State& state) {
    playScene(state, "leaderboard", buildLeaderboardScene, false, false, View::Filling,
              [](qv::testing::EngineFixture& f) {
                  f.board->fill(100);
                  const std::string arabic =
                      "\u0635\u0644\u0627\u062D \u0627\u0644\u062F\u064A\u0646 "
                      "\u0634\u0645\u0633 \u0627\u0644\u0636\u062D\u0649 \u0635\u0628\u062D\u064A";
                  for (int i = 1; i <= 5; ++i)
                      f.board->setName("player" + std::to_string(i),
                                       i % 2 ? std::string(25, 'W') : arabic);
              });
}

void GameSceneSwarm(benchmark::State& state) {
    MemoryLog windowLog;
    auto window = openWindow(state, windowLog);
    if (!window) {
        state.SkipWithError("no display; run under xvfb-run");
        return;
    }
    qv::testing::EngineFixture fixture({window->drawableSize(), 60, 1});
    Scene& scene = fixture.open("game", buildGameScene);
    fixture.steps(2);  // the pools fill when their owners start
    Swarm swarm(scene);
    TextRenderer text(fixture.log);
    FramePainterOptions options = FramePainterOptions::forRenderer(true);
    GamePictureBook pictures;
    FramePainter painter(window->renderer(), text, fixture.log, pictures, options);
    Engine& engine = *fixture.engine;
    CountedPainter counted{&painter};
    engine.setDrawHook(&CountedPainter::hook, &counted);

    int frame = 0;
    auto drawFrame = [&] {
        swarm.advance(frame++, engine.deltaTime());
        engine.step();
        window->present(painter.changedRects());
        drainEvents();
    };
    // Warm up for ten seconds of play: text drawn, every turn of every spinning picture kept,
    // buffers at their working size.
    for (int i = 0; i < 600; ++i) drawFrame();

    std::size_t before = std::size_t(allocationCount());
    counted.allocations = counted.made = 0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        drawFrame();
        ++frames;
    }
    std::size_t allocs = std::size_t(allocationCount()) - before;
    reportFrames(state, painter, counted, allocs, frames, swarm.objects());
}

// Thirty seconds of frames after the warm-up: the swarm and the game change over time, so every
// run measures the same stretch of them.
constexpr int kMeasuredFrames = 1800;

// 1920 x 1080 as asked of the window; 1280 x 720 is the window's own first size.
BENCHMARK(BareClearAndPresent)
    ->Args({1920, 1080})
    ->Args({1280, 720})
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(GamePlay)
    ->Args({1920, 1080})
    ->Iterations(kMeasuredFrames)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
// The same view (1680 x 720) filling its window, letterboxed in a window wider than 21:9, as a
// replay's logical size, and as a replay recorded in a smaller (1260 x 540) or a larger
// (2520 x 1080) window of its shape, scaled to fill it.
BENCHMARK(GamePlay)
    ->Name("GamePlayView/filling")
    ->Args({1680, 720})
    ->Iterations(kMeasuredFrames)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(GamePlayLetterboxed)
    ->Name("GamePlayView/letterboxed")
    ->Args({1920, 720})
    ->Iterations(kMeasuredFrames)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(GamePlayReplayView)
    ->Name("GamePlayView/replay")
    ->Args({1680, 720})
    ->Iterations(kMeasuredFrames)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(GamePlayReplayScaled)
    ->Name("GamePlayView/replay_scaled")
    ->Args({1680, 720, 1260, 540})
    ->Args({1680, 720, 2520, 1080})
    ->Iterations(kMeasuredFrames)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(GamePlayWithSong)
    ->Args({1920, 1080})
    ->Iterations(kMeasuredFrames)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(HomeScreen)
    ->Args({1920, 1080})
    ->Iterations(kMeasuredFrames)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(LeaderboardLongNames)
    ->Args({1920, 1080})
    ->Iterations(kMeasuredFrames)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(GameSceneSwarm)
    ->Args({1920, 1080})
    ->Args({1280, 720})
    ->Iterations(kMeasuredFrames)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qv::sdl

BENCHMARK_MAIN();
