// The phases that look only at what changed (body sync, visibility, start, update) give what a
// walk over every object would: moves from outside the object's own behaviours, a camera that
// moves, a sprite switched off, and behaviours switched on by others during a phase.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "art/pictures.hpp"
#include "support/engine_fixture.hpp"

namespace qv {
namespace {

std::vector<std::string> calls;

class Watcher : public Behaviour {
  public:
    std::string name;
    int triggers = 0, invisible = 0;
    void onTriggerEnter(GameObject&) override { ++triggers; }
    void onBecameInvisible() override { ++invisible; }
};

// Three still objects: a watched sprite with a collider at the centre, a second one parked far
// away, and a bare collider at the centre.
void stillScene(Scene& s) {
    for (const char* name : {"centre", "parked"}) {
        GameObject& o = s.createObject(name);
        o.addSprite(pictures::square, {0.5f, 0.5f}, {});
        o.addBoxCollider({0.5f, 0.5f});
        o.addBehaviour<Watcher>().name = name;
    }
    s.objects()[1]->transform().setPosition({100, 100, 0});
    s.createObject("target").addBoxCollider({0.5f, 0.5f});
}

Watcher& watcher(Scene& s, std::size_t i) {
    return *s.objects()[i]->getBehaviour<Watcher>();
}

TEST(ChangedObjects, MovesFromOutsideReachTheBodyAndTheView) {
    struct Case {
        const char* what;
        void (*change)(Scene&);
        int parkedTriggers, centreInvisible;  // it lands on both the centre one and the target
    };
    const Case cases[] = {
        {"the parked one jumps onto the target",
         [](Scene& s) {
             s.objects()[1]->transform().setPosition({0, 0, 0});
         },
         2, 0},
        {"the parked one is turned about a point onto the target",
         [](Scene& s) {
             s.objects()[1]->transform().rotateAround({50, 50, 0}, 180);
         },
         2, 0},
        {"the centre one is moved out of view",
         [](Scene& s) {
             s.objects()[0]->transform().translate({50, 0, 0});
         },
         0, 1},
        {"the camera moves away",
         [](Scene& s) {
             s.mainCamera().position = {50, 0, 0};
         },
         0, 1},
        {"the view shrinks to nothing",
         [](Scene& s) {
             s.mainCamera().orthographicSize = 0.0f;
             s.mainCamera().position = {0, 2, 0};
         },
         0, 1},
        {"the centre sprite is switched off",
         [](Scene& s) { s.objects()[0]->sprite()->setEnabled(false); }, 0, 1},
        {"the centre sprite shrinks to nothing far from the camera",
         [](Scene& s) {
             s.mainCamera().position = {0, 3.8f, 0};
             s.objects()[0]->sprite()->setSize({0, 0});
         },
         0, 1},
        {"the centre one grows out of reach of the camera",
         [](Scene& s) {
             s.objects()[0]->transform().setLocalScale({1, 1, 1});
         },
         0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::EngineFixture f;
        Scene& s = f.open("still", stillScene);
        f.steps(5);  // everything settled: nothing moves any more
        c.change(s);
        f.steps(2);
        EXPECT_EQ(watcher(s, 1).triggers, c.parkedTriggers);
        EXPECT_EQ(watcher(s, 0).invisible, c.centreInvisible);
    }
}

TEST(ChangedObjects, AnObjectActivatedAgainTakesContactsAndLeavesTheViewAgain) {
    testing::EngineFixture f;
    Scene& s = f.open("still", stillScene);
    f.steps(2);
    GameObject& parked = *s.objects()[1];
    parked.setActive(false);
    parked.transform().setPosition({0, 0, 0});  // moved while away: no contact yet
    f.steps(2);
    EXPECT_EQ(watcher(s, 1).triggers, 0);
    parked.setActive(true);
    f.steps(1);
    EXPECT_EQ(watcher(s, 1).triggers, 2);  // the centre one and the target
    parked.transform().setPosition({100, 100, 0});
    f.steps(1);
    EXPECT_EQ(watcher(s, 1).invisible, 1);
}

// Behaviours that switch on others during start and update, before and after themselves.
class Switcher : public Behaviour {
  public:
    std::string name;
    std::vector<Behaviour*> onStart, onFirstUpdate;
    int updates = 0;
    void start() override {
        calls.push_back(name + ".start");
        for (Behaviour* b : onStart) b->setEnabled(true);
    }
    void update() override {
        calls.push_back(name + ".update");
        if (updates++ == 0)
            for (Behaviour* b : onFirstUpdate) b->setEnabled(true);
    }
};

TEST(ChangedObjects, BehavioursSwitchedOnDuringAPhaseRunInTheirPlace) {
    calls.clear();
    testing::EngineFixture f;
    f.open("switch", [](Scene& s) {
        std::vector<Switcher*> made;
        for (const char* name : {"a", "b", "c", "d", "e"}) {
            Switcher& w = s.createObject(name).addBehaviour<Switcher>();
            w.name = name;
            made.push_back(&w);
        }
        // "b" starts "a" (before it) and "c" (after it); "d" switches on "e" in its first
        // update; "a" and "c" wait, "e" too.
        for (int i : {0, 2, 4}) made[i]->setEnabled(false);
        made[1]->onStart = {made[0], made[2]};
        made[3]->onFirstUpdate = {made[4]};
    });
    // "c" starts in the start phase after "b"; "a", earlier than "b", starts just before its
    // first update; "e" comes after "d" in the update walk, so it starts and updates at once.
    std::vector<std::string> frame0 = {"b.start",  "c.start",  "d.start",  "a.start", "a.update",
                                       "b.update", "c.update", "d.update", "e.start", "e.update"};
    EXPECT_EQ(calls, frame0);
}

// Starts in the same phase for objects made by a start, in order of making.
class Maker : public Behaviour {
  public:
    void start() override {
        calls.push_back("maker.start");
        scene().instantiate([](GameObject& o) { o.addBehaviour<Switcher>().name = "made"; },
                            {0, 0, 0});
    }
};

TEST(ChangedObjects, ObjectsMadeByAStartStartInTheSamePhase) {
    calls.clear();
    testing::EngineFixture f;
    f.open("make", [](Scene& s) {
        s.createObject("maker").addBehaviour<Maker>();
        s.createObject("other").addBehaviour<Switcher>().name = "other";
    });
    std::vector<std::string> frame0 = {"maker.start", "other.start", "made.start", "other.update",
                                       "made.update"};
    EXPECT_EQ(calls, frame0);
}

}  // namespace
}  // namespace qv
