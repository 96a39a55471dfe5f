// The software renderer keeps the sky in the window's surface and each frame repaints it only
// where the last frame drew: after a busy second of the game scene, a frame drawn that way
// has exactly the pixels of the same frame painted in full.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/scene.hpp"
#include "scenes/game_scene.hpp"
#include "window_rig.hpp"

namespace qv::sdl::testing {
namespace {

using Renderer = WindowSettings::Renderer;

// Shapes closing in and spinning, bullets flying out, bursts going off, the sky scrolling.
struct BusyScene {
    std::vector<GameObject*> movers, bursts;
    GameObject* stars = nullptr;

    explicit BusyScene(Scene& scene) {
        for (const auto& holder : scene.objects()) {
            GameObject& o = *holder;
            for (const auto& b : o.behaviours()) b->setEnabled(false);
            const std::string& tag = o.tag();
            bool shape =
                tag == "square" || tag == "diamond" || tag == "circle" || tag == "triangle";
            if ((shape || tag == "rayBullet") && movers.size() < 24) {
                o.setActive(true);
                movers.push_back(&o);
            }
            if (tag == "explosion" && bursts.size() < 3) bursts.push_back(&o);
            if (tag == "Stars") stars = &o;
        }
    }

    void advance(int frame) {
        float t = float(frame) / 60.0f;
        for (std::size_t i = 0; i < movers.size(); ++i) {
            float r = 6.0f - std::fmod(t * 1.3f + float(i) * 0.4f, 5.5f);
            Vec2 p = rotateVector({r, 0}, float(i) * 15.0f + t * 20.0f);
            movers[i]->transform().setPosition({p.x, p.y * 0.55f, 0});
            movers[i]->transform().rotate(-10.0f);
        }
        for (std::size_t k = 0; k < bursts.size(); ++k) {
            bool on = (frame + int(k) * 9) % 30 < 24;
            bursts[k]->transform().setPosition({float(k) * 2.0f - 2.0f, t - 1.0f, 0});
            bursts[k]->setActive(on);
        }
        if (stars) {
            Vec3 s = stars->transform().position();
            stars->transform().setPosition({s.x, s.y - 0.15f, s.z});
        }
    }
};

TEST(KeptBackdrop, FrameDrawnOverLastOneMatchesAFullRepaint) {
    auto rig = WindowRig::open(Renderer::Software);
    if (!rig) GTEST_SKIP() << "no display to open a window on";
    Scene& scene = rig->fixture().open("game", buildGameScene);
    rig->fixture().steps(2);  // the pools fill when their owners start
    BusyScene busy(scene);
    for (int frame = 0; frame < 60; ++frame) {
        busy.advance(frame);
        rig->drawFrame();
    }
    // The next frame twice at the same moment of its step: drawn over the last frame, then
    // painted from nothing.
    struct Twice {
        WindowRig* rig;
        Frame kept, full;
        bool partial = false, whole = false;
        static void hook(void* self, Engine& engine) {
            auto* t = static_cast<Twice*>(self);
            FramePainter& painter = t->rig->painter();
            painter.draw(engine);
            t->kept = t->rig->readFrame();
            // The frame built on the last one and only parts of it would go to the screen.
            t->partial = !painter.changedRects().empty();
            painter.repaintAll();
            painter.draw(engine);
            t->full = t->rig->readFrame();
            t->whole = painter.changedRects().empty();
        }
    };
    Twice twice;
    twice.rig = rig.get();
    busy.advance(60);
    rig->engine().setDrawHook(&Twice::hook, &twice);
    rig->engine().step();
    rig->engine().setDrawHook(nullptr, nullptr);
    ASSERT_TRUE(twice.partial);
    EXPECT_TRUE(twice.whole);
    const Frame& kept = twice.kept;
    const Frame& full = twice.full;

    ASSERT_EQ(kept.rgb.size(), full.rgb.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < kept.rgb.size(); ++i) differing += kept.rgb[i] != full.rgb[i];
    if (differing) {
        rig->save(kept, outputDir() / "kept_backdrop_kept.png");
        rig->save(full, outputDir() / "kept_backdrop_full.png");
    }
    EXPECT_EQ(differing, 0u) << "see kept_backdrop_*.png in " << outputDir();
}

}  // namespace
}  // namespace qv::sdl::testing
