// The order of callbacks in a frame, and what a disabled behaviour still gets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "art/pictures.hpp"
#include "support/engine_fixture.hpp"

namespace qv {
namespace {

std::vector<std::string> calls;

class Recorder : public Behaviour {
  public:
    void awake() override { calls.push_back("awake"); }
    void start() override {
        calls.push_back("start");
        invoke(&Recorder::delayed, 0.0f);
        startRoutine(routine());
    }
    void update() override { calls.push_back("update"); }
    void onTap() override { calls.push_back("tap"); }
    void onTriggerEnter(GameObject&) override { calls.push_back("trigger"); }
    void onBecameInvisible() override { calls.push_back("invisible"); }
    void delayed() { calls.push_back("delayed"); }
    Routine routine() {
        calls.push_back("routine-begin");
        co_await nextFrame();
        calls.push_back("routine-next");
        co_await endOfFrame();
        calls.push_back("routine-end-of-frame");
    }
};

void orderScene(Scene& s) {
    GameObject& a = s.createObject("a");
    a.addSprite(pictures::square, {0.5f, 0.5f}, {}, 1);
    a.addBoxCollider({0.5f, 0.5f});
    a.addBehaviour<Recorder>();
    GameObject& b = s.createObject("b");
    b.addBoxCollider({0.5f, 0.5f});
}

TEST(FrameOrder, CallbacksRunInFramePhaseOrder) {
    calls.clear();
    testing::EngineFixture f;
    Scene& s = f.open("order", orderScene);
    // Frame 0: built, awake, start (which runs the routine to its first wait), update, then the
    // zero-delay call in the delayed phase; the overlap with "b" begins in physics.
    std::vector<std::string> frame0 = {"awake",  "start",   "routine-begin",
                                       "update", "delayed", "trigger"};
    EXPECT_EQ(calls, frame0);
    calls.clear();

    f.engine->input().tap(960, 540);  // the screen centre, where "a" is
    f.engine->step();
    std::vector<std::string> frame1 = {"tap", "update", "routine-next", "routine-end-of-frame"};
    EXPECT_EQ(calls, frame1);
    calls.clear();

    // Moving off screen: the sprite leaves the view once, so one call.
    s.findWithTag("Untagged")->transform().setPosition({50, 0, 0});
    f.steps(3);
    std::vector<std::string> after = {"update", "invisible", "update", "update"};
    EXPECT_EQ(calls, after);
}

class Disabled : public Behaviour {
  public:
    int updates = 0, delayedCalls = 0, routineSteps = 0, triggers = 0;
    void start() override {
        invoke(&Disabled::later, 0.5f);
        startRoutine(ticking());
        setEnabled(false);
    }
    void update() override { ++updates; }
    void onTriggerEnter(GameObject&) override { ++triggers; }
    void later() { ++delayedCalls; }
    Routine ticking() {
        for (;;) {
            co_await waitSeconds(0.25f);
            ++routineSteps;
        }
    }
};

void disabledScene(Scene& s) {
    GameObject& a = s.createObject("a");
    a.addBoxCollider({1, 1});
    a.addBehaviour<Disabled>();
    GameObject& b = s.createObject("b");
    b.addBoxCollider({1, 1});
}

void emptyScene(Scene&) {}

TEST(FrameOrder, DisabledBehaviourKeepsItsCallsRoutinesAndTriggersUntilTheSceneEnds) {
    testing::EngineFixture f;
    Scene& s = f.open("disabled", disabledScene);
    auto* d = s.objects()[0]->getBehaviour<Disabled>();
    f.steps(60);  // one second
    EXPECT_EQ(d->updates, 0);
    EXPECT_EQ(d->delayedCalls, 1);
    EXPECT_EQ(d->routineSteps, 4);  // at 0.25, 0.5, 0.75 and 1.0 s
    EXPECT_EQ(d->triggers, 1);

    ObjectHandle held = s.objects()[0]->handle();
    d->invoke(&Disabled::later, 0.1f);
    f.engine->registerScene("empty", emptyScene);
    f.engine->loadScene("empty");
    f.steps(30);
    // The scene is gone: the handle reads empty, nothing of the old scene ran or leaked.
    EXPECT_FALSE(held);
    EXPECT_EQ(f.engine->scene()->runningRoutines(), 0u);
    EXPECT_EQ(f.engine->scene()->pendingCalls(), 0u);
}

TEST(FrameOrder, UnknownSceneIsLoggedAndTheCurrentOneStays) {
    testing::EngineFixture f;
    f.open("disabled", disabledScene);
    f.engine->loadScene("nowhere");
    f.steps(2);
    EXPECT_EQ(f.engine->scene()->name(), "disabled");
    ASSERT_EQ(f.log.count(LogLevel::Error), 1u);
    EXPECT_NE(f.log.lines.back().second.find("\"nowhere\""), std::string::npos);
}

TEST(FrameOrder, TimeCountsFromTheSceneLoadAndStandsStillWithoutFocus) {
    testing::EngineFixture f;
    f.open("empty", emptyScene);
    f.steps(59);
    EXPECT_FLOAT_EQ(f.engine->timeSinceLevelLoad(), 1.0f);
    f.engine->input().focus(false);
    f.steps(120);
    EXPECT_FLOAT_EQ(f.engine->timeSinceLevelLoad(), 1.0f);
    f.engine->input().focus(true);
    f.steps(30);
    EXPECT_FLOAT_EQ(f.engine->timeSinceLevelLoad(), 1.5f);
    // The building step is the new scene's time zero.
    f.engine->loadScene("empty");
    f.steps(1);
    EXPECT_FLOAT_EQ(f.engine->timeSinceLevelLoad(), 1.0f / 60.0f);
}

class DelayProbe : public Behaviour {
  public:
    float firedAt = -1;
    void start() override { invoke(&DelayProbe::fire, 0.8f); }
    void fire() { firedAt = engine().timeSinceLevelLoad(); }
};

TEST(FrameOrder, DelayedCallFiresOnTheStepItIsDueAtEveryRate) {
    for (int fps : {30, 60, 144, 240}) {
        testing::EngineFixture f({{1920, 1080}, fps, 1});
        Scene& s =
            f.open("probe", [](Scene& sc) { sc.createObject("p").addBehaviour<DelayProbe>(); });
        f.steps(fps);
        auto* p = s.objects()[0]->getBehaviour<DelayProbe>();
        // Due at 0.8 s: the first step at or after it, not one late through rounding.
        double step = 1.0 / fps;
        EXPECT_GE(p->firedAt, 0.8f - 1e-5f) << fps;
        EXPECT_LT(p->firedAt, 0.8f + step - 1e-5f) << fps;
    }
}

}  // namespace
}  // namespace qv
