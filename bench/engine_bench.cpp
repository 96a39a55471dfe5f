// One frame of a scene shaped like the game scene, headless: about 150 objects (60 pooled
// shapes, 20 bullets, 20 explosions, the dot, the star field, labels) with 20 shapes and 10
// bullets moving, spinning and meeting. Reports time per frame and heap allocations per frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

#include "art/pictures.hpp"
#include "platform/engine.hpp"
#include "platform/headless/recording_services.hpp"
#include "platform/headless/replay_leaderboard.hpp"
#include "platform/scene.hpp"
#include "platform/services/device_facts.hpp"
#include "platform/services/log.hpp"
#include "platform/services/memory_analytics.hpp"
#include "platform/services/memory_preference_store.hpp"
#include "support/allocation_counter.hpp"

namespace qv {
namespace {

int dotLayer(Engine& e) {
    return e.layer("bench-dot");
}
int shapeLayer(Engine& e) {
    return e.layer("bench-shape");
}
int bulletLayer(Engine& e) {
    return e.layer("bench-bullet");
}
int uiLayer(Engine& e) {
    return e.layer("bench-ui");
}

// A shape flying straight at the dot; it goes back to its edge when it gets there or is hit.
class Mover : public Behaviour {
  public:
    Vec3 from{};
    float speed = 0.4f;
    void update() override {
        float dt = engine().deltaTime();
        transform().translate({-from.x * speed * dt, -from.y * speed * dt, 0});
        transform().rotate(-600 * dt);
        Vec3 p = transform().position();
        if (p.x * p.x + p.y * p.y < 0.05f) respawn();
    }
    void onTriggerEnter(GameObject& other) override {
        if (other.layer() == bulletLayer(engine())) respawn();
    }
    void respawn() { transform().setPosition(from); }
};

// A bullet flying out from the dot; it comes back when it leaves the view.
class Flyer : public Behaviour {
  public:
    float angle = 0;
    void update() override { transform().translateSelf({60 * engine().deltaTime(), 0, 0}); }
    void onBecameInvisible() override { relaunch(); }
    void relaunch() {
        angle += 47;
        transform().setPosition({0, 0, 0});
        transform().setRotation(angle);
        transform().translateSelf({0.75f, 0, 0});
    }
};

class Clock : public Behaviour {
  public:
    char buffer[16];
    void update() override {
        int n = std::snprintf(buffer, sizeof buffer, "%d", int(engine().timeSinceLevelLoad()));
        std::string_view t(buffer, std::size_t(n));
        if (gameObject().text()->text != t) gameObject().text()->text.assign(t);
        transform().rotate(-3000 * engine().deltaTime());
    }
};

class Scroller : public Behaviour {
  public:
    void update() override {
        transform().translate({0, -10 * engine().deltaTime(), 0});
        if (transform().position().y <= -6.5f) transform().setPosition({0, 0, 0});
    }
};

void gameShapedScene(Scene& s) {
    Engine& e = s.engine();
    // As in the game: the dot meets shapes, bullets meet shapes; the star field only takes taps.
    for (int a : {0, dotLayer(e), shapeLayer(e), bulletLayer(e), uiLayer(e)})
        for (int b : {0, dotLayer(e), shapeLayer(e), bulletLayer(e), uiLayer(e)})
            s.setLayerCollision(a, b, false);
    s.setLayerCollision(dotLayer(e), shapeLayer(e), true);
    s.setLayerCollision(bulletLayer(e), shapeLayer(e), true);

    GameObject& stars = s.createObject("stars");
    stars.addSprite(pictures::starField, {13, 20}, {}, -100);
    stars.setLayer(uiLayer(e));
    stars.addBoxCollider({13, 20});
    stars.addBehaviour<Scroller>();

    GameObject& dot = s.createObject("dot");
    dot.setLayer(dotLayer(e));
    dot.addSprite(pictures::dot, {0.5f, 0.5f}, {});
    dot.addCircleCollider(0.25f);
    dot.addText("0", 60);
    dot.addBehaviour<Clock>();

    const PictureId kinds[] = {pictures::square, pictures::diamond, pictures::circle,
                               pictures::triangle};
    for (int kind = 0; kind < 4; ++kind)
        for (int i = 0; i < 15; ++i) {
            GameObject& o = s.createObject(kinds[kind].name);
            o.setLayer(shapeLayer(e));
            o.addSprite(kinds[kind], {0.5f, 0.5f}, {});
            // The game's colliders: a box for the square, circles for the round-ish kinds.
            if (kind == 0)
                o.addBoxCollider({0.5f, 0.5f});
            else
                o.addCircleCollider(kind == 2 ? 0.25f : 0.2f);
            Mover& m = o.addBehaviour<Mover>();
            bool moving = i < 5;  // 20 of the 60 fly, the rest stay parked
            float a = float(kind * 5 + i) * 0.31f;
            m.from = moving ? Vec3{7.5f * std::cos(a), 4.2f * std::sin(a), 0} : Vec3{-100, -100, 0};
            m.speed = 0.4f + 0.05f * float(i);
            m.setEnabled(moving);
            o.transform().setPosition(m.from);
        }
    for (int i = 0; i < 20; ++i) {
        GameObject& b = s.createObject("bullet");
        b.setLayer(bulletLayer(e));
        b.addSprite(pictures::rayBullet, {0.57f, 0.57f}, {});
        b.addCircleCollider(0.12f).swept = true;
        b.addAudio(ClipId{2, "rayShot"}, true);
        Flyer& f = b.addBehaviour<Flyer>();
        f.angle = float(i) * 36;
        f.setEnabled(i < 10);
        if (i < 10)
            f.relaunch();
        else
            b.transform().setPosition({100, 100, 0});
    }
    for (int i = 0; i < 20; ++i) {
        GameObject& e = s.createObject("explosion");
        e.addSprite(pictures::explosion, {0.8f, 0.8f}, {});
        e.transform().setPosition({100, 100, 0});
        e.setActive(false);
    }
    for (const char* medal : {"Bronze", "Silver", "Gold"}) {
        GameObject& m = s.createObject(medal);
        m.setTag(medal);
        m.addSprite(pictures::medalBronze, {0.8f, 0.8f}, {}).setEnabled(false);
        m.addAudio(ClipId{4, "medal"}, false);
    }
    // The rest of a game scene: tutorial objects, the fade, the camera rig and interface labels.
    for (int i = 0; i < 40; ++i) s.createObject("label").addText("Tap to fire", 30);
}

struct Harness {
    Trace trace;
    StderrLog log;
    MemoryPreferenceStore prefs;
    MemoryAnalytics analytics;
    RecordingAudioSink audio;
    DeviceFacts device;
    RecordingDisplay display{trace};
    RecordingGameNetwork network{trace};
    RecordingShare share{trace};
    RecordingLinks links{trace};
    RecordingNotifications notifications{trace};
    // A leaderboard that is never asked: no request, no answer, no recording.
    Recording nothing;
    ReplayLeaderboard leaderboard{nothing, trace};
    RecordingCapture capture{trace};
    std::unique_ptr<Engine> engine;
    Harness() {
        Services s{&prefs,
                   &analytics,
                   &log,
                   &audio,
                   &device,
                   &display,
                   &network,
                   &share,
                   &links,
                   &notifications,
                   &leaderboard.backend,
                   &capture,
                   nullptr,  // no localization: the bench scene has no localized label
                   nullptr,  // no wall clock: nothing in it reads the time of day
                   &leaderboard.outbox,
                   &leaderboard.recorder};
        engine = std::make_unique<Engine>(EngineConfig{{1920, 1080}, 60, 1}, s, trace);
        engine->registerScene("bench", gameShapedScene);
        engine->loadScene("bench");
        for (int i = 0; i < 120; ++i) engine->step();  // warm up: pools, contacts, caches
    }
};

void BM_GameShapedFrame(benchmark::State& state) {
    Harness h;
    std::size_t objects = h.engine->scene()->objects().size();
    std::size_t before = std::size_t(allocationCount());
    std::int64_t frames = 0;
    for (auto _ : state) {
        h.engine->step();
        ++frames;
    }
    std::size_t allocated = std::size_t(allocationCount()) - before;
    state.counters["objects"] = double(objects);
    state.counters["allocs_per_frame"] = double(allocated) / double(frames);
    state.counters["us_per_frame"] = benchmark::Counter(
        double(frames) * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GameShapedFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qv

BENCHMARK_MAIN();
