// The shape spawner: its pools, the per-minute rhythm of normal play, pause and swarm, the
// spawn rates, a full pool and a first play's wait for the tutorial.
#include "game/game_controller.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <set>
#include <string>

#include "art/pictures.hpp"
#include "game/dot_and_time_controller.hpp"
#include "game/how_to_play.hpp"
#include "scene_pieces.hpp"
#include "shapes/circle.hpp"
#include "shapes/diamond.hpp"
#include "shapes/square.hpp"
#include "shapes/triangle.hpp"
#include "support/engine_fixture.hpp"

namespace qv {
namespace {

using testing::hasField;

// Checks the spawner in two ways. One fixture keeps it disabled and feeds chosen game times
// straight into its choice of shape, so phases and rates are tested without waiting for them. The
// other gives it four templates, lets it build its pools and run, then reads the trace events of
// its steps and spawns. The shape code ties both together: 1 to 4 pick a kind to place, 5 places
// nothing, and the code also sets the wait before the next step.
template <class Shape>
void shapeTemplate(GameObject& o, const char* tag, Vec2 size) {
    o.setTag(tag);
    o.addSprite(pictures::square, size, {});
    o.addCircleCollider(size.x * 0.5f);
    o.addBehaviour<Shape>();
}
void squareTemplate(GameObject& o) {
    shapeTemplate<Square>(o, "square", {0.5f, 0.5f});
}
void diamondTemplate(GameObject& o) {
    shapeTemplate<Diamond>(o, "diamond", {0.5f, 0.5f});
}
void circleTemplate(GameObject& o) {
    shapeTemplate<Circle>(o, "circle", {0.6f, 0.6f});
}
void triangleTemplate(GameObject& o) {
    shapeTemplate<Triangle>(o, "triangle", {0.5f, 0.5f});
}

void spawnerScene(Scene& scene) {
    // The templates are assigned while the scene is being set up, before the spawner starts and
    // fills its pools from them.
    auto& spawner = scene.createObject("spawner").addBehaviour<GameController>();
    spawner.square = squareTemplate;
    spawner.diamond = diamondTemplate;
    spawner.circle = circleTemplate;
    spawner.triangle = triangleTemplate;
}

// A spawner that never starts: its phases are driven by calling shapeChoice directly.
void idleSpawnerScene(Scene& scene) {
    scene.createObject("spawner").addBehaviour<GameController>().setEnabled(false);
}

// Reads the number after `"key":` in a trace line.
double number(const std::string& line, std::string_view key) {
    std::string needle = testing::quoted(key);
    needle.push_back(':');
    std::size_t at = line.find(needle);
    // The quotes and colon in the needle keep a short key such as x from matching inside a longer
    // one. A missing key gives NAN, which fails the numeric checks made on it.
    return at == std::string::npos ? NAN : std::stod(line.substr(at + needle.size()));
}

// The phase carries over from one choice to the next, so a test has to ask for times in rising
// order, starting from the fresh spawner that SetUp provides.
class ShapeChoiceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Scene& s = f.open("game", idleSpawnerScene);
        spawner = s.objects()[0]->getBehaviour<GameController>();
    }
    // The choice at a game time; "plays" reads 0 here, so the tutorial offset sets the clock.
    int at(float gameTime) {
        // Game time is the level time minus this offset. With the level at 0 s, at(55.5) stores
        // -55.5, and 0 - (-55.5) gives 55.5.
        DotAndTimeController::timeUntilHowToPlayClicked(*f.engine) =
            f.engine->timeSinceLevelLoad() - gameTime;
        return spawner->shapeChoice();
    }
    // Runs the pause from second 55 to the step at 60 that ends it.
    void runFirstPause() {
        // The last choice made here is at 59.5, which leaves the spawner in its pause. The caller
        // then decides whether a step falls in second 60.
        EXPECT_EQ(at(55.5f), 5);
        EXPECT_EQ(spawner->phase(), "pause");
        for (float s : {55.9f, 56.5f, 57.5f, 58.5f, 59.5f}) EXPECT_EQ(at(s), 5) << s;
    }

    testing::EngineFixture f;
    GameController* spawner = nullptr;
};

TEST_F(ShapeChoiceTest, TheFirstMinuteIsNormalUntilThePauseAtFiftyFive) {
    // Five entries let codes 1 to 4 index the array directly; entry 0 stays unused.
    std::array<int, 5> seen{};
    // About 137 choices fall before second 55, roughly 34 a code if spread evenly, so the floor of
    // 10 below leaves wide room for chance.
    for (float s = 0.25f; s < 55.0f; s += 0.4f) {
        int code = at(s);
        ASSERT_GE(code, 1) << s;
        ASSERT_LE(code, 4) << s;
        EXPECT_EQ(spawner->phase(), "normal") << s;
        ++seen[std::size_t(code)];
    }
    for (int code = 1; code <= 4; ++code) EXPECT_GT(seen[std::size_t(code)], 10) << code;
    runFirstPause();
}

TEST_F(ShapeChoiceTest, ASwarmOfOneKindFollowsThePause) {
    runFirstPause();
    EXPECT_EQ(at(60.1f), 5) << "the step that ends the pause is still a pause step";
    EXPECT_EQ(spawner->phase(), "pause");
    // The swarm picks its kind once, on its first step, and the loop below expects that same code
    // until the swarm ends.
    int kind = at(60.3f);
    EXPECT_EQ(spawner->phase(), "swarm");
    ASSERT_GE(kind, 1);
    ASSERT_LE(kind, 4);
    for (float s = 60.5f; s < 70.0f; s += 0.25f) {
        EXPECT_EQ(at(s), kind) << s;
        EXPECT_EQ(spawner->phase(), "swarm") << s;
    }
    EXPECT_EQ(at(70.1f), kind) << "the step that ends the swarm is still a swarm step";
    // The code is ignored because a normal step may return any kind, even the swarm's; only the
    // phase tells that the swarm is over.
    at(70.4f);
    EXPECT_EQ(spawner->phase(), "normal");
    // The rhythm repeats: the next pause at 115, the next swarm at 120.
    EXPECT_NE(at(114.5f), 5);
    EXPECT_EQ(spawner->phase(), "normal");
    EXPECT_EQ(at(115.5f), 5);
    EXPECT_EQ(at(120.2f), 5);
    at(120.4f);
    EXPECT_EQ(spawner->phase(), "swarm");
}

TEST_F(ShapeChoiceTest, AMissedSecondSixtySkipsThatSwarmAndTheNextPause) {
    runFirstPause();
    // A long frame: no step falls in second 60.
    EXPECT_EQ(at(61.5f), 5);
    EXPECT_EQ(spawner->phase(), "pause");
    // The late step at 61.5 still counts as pause, and only the one after it is normal. No swarm
    // ran, so the pause is not armed and second 115 passes like any other.
    at(61.7f);
    EXPECT_EQ(spawner->phase(), "normal");
    for (float s : {62.5f, 100.5f, 115.2f, 115.5f, 117.5f, 119.5f}) {
        EXPECT_NE(at(s), 5) << s;
        EXPECT_EQ(spawner->phase(), "normal") << s;
    }
    // Coming from normal play, the swarm starts within this very step. After a pause it takes one
    // step more, as at 120.2 and 120.4 in the test above.
    int kind = at(120.5f);
    EXPECT_EQ(spawner->phase(), "swarm");
    EXPECT_EQ(at(125.5f), kind);
    at(130.5f);
    at(130.8f);
    EXPECT_EQ(spawner->phase(), "normal");
    // The swarm at 120 armed the pause again.
    EXPECT_EQ(at(175.5f), 5);
}

TEST_F(ShapeChoiceTest, RatesDependOnTheKindAndTheSwarm) {
    // One row for each shape code, with its wait in seconds outside and inside a swarm. Code 5
    // waits as long as codes 1 and 4.
    struct Rate {
        int code;
        float normal, swarm;
    };
    const Rate rates[] = {
        {1, 0.4f, 0.25f}, {2, 0.48f, 0.3f}, {3, 0.48f, 0.3f}, {4, 0.4f, 0.25f}, {5, 0.4f, 0.25f}};
    // A choice must be made first, because the rate depends on the phase that the choice leaves
    // behind.
    at(10.5f);
    for (Rate r : rates) {
        EXPECT_FLOAT_EQ(spawner->determineSpawnFrequency(r.code), r.normal) << r.code;
        // The getter reads back the rate worked out by the call just before it, so the order of
        // these two lines matters.
        EXPECT_FLOAT_EQ(spawner->getSpawnFrequency(), r.normal) << r.code;
    }
    at(60.5f);  // a swarm starts on a fresh spawner at the full minute
    ASSERT_EQ(spawner->phase(), "swarm");
    for (Rate r : rates) EXPECT_FLOAT_EQ(spawner->determineSpawnFrequency(r.code), r.swarm);
}

class SpawnerTest : public ::testing::Test {
  protected:
    Scene& open(int plays) {
        // The count of plays is stored before the scene opens, because it decides whether the
        // spawner waits for the tutorial.
        f.store.setInt("plays", plays);
        Scene& s = f.open("game", spawnerScene);
        // The scene function creates the spawner first, so it is object 0 and the pooled shapes
        // come after it.
        spawner = s.objects()[0]->getBehaviour<GameController>();
        return s;
    }
    testing::EngineFixture f;
    GameController* spawner = nullptr;
};

TEST_F(SpawnerTest, BuildsFourParkedPoolsOfFifteenAndSpawnsJustOffScreen) {
    Scene& s = open(0);  // a first play: nothing spawns yet
    std::map<std::string, std::set<int>> slots;
    for (auto& o : s.objects()) {
        // The spawner is never given a tag, so this skips it and leaves the pooled shapes.
        if (o->compareTag("Untagged")) continue;
        EXPECT_TRUE(o->activeSelf());
        EXPECT_EQ(o->transform().position(), (Vec3{-100, -100, 0}));
        for (auto& b : o->behaviours()) EXPECT_FALSE(b->enabled()) << o->tag();
        // A shape with none of the four behaviours would keep -1 and break the check that the
        // lowest slot is 0.
        int slot = -1;
        if (auto* b = o->getBehaviour<Square>()) slot = b->slot;
        if (auto* b = o->getBehaviour<Diamond>()) slot = b->slot;
        if (auto* b = o->getBehaviour<Circle>()) slot = b->slot;
        if (auto* b = o->getBehaviour<Triangle>()) slot = b->slot;
        slots[o->tag()].insert(slot);
    }
    ASSERT_EQ(slots.size(), 4u);
    for (auto& [tag, set] : slots) {
        // Fifteen different whole numbers from 0 to 14 leave no gap in the slots.
        EXPECT_EQ(set.size(), 15u) << tag;
        EXPECT_EQ(*set.begin(), 0) << tag;
        EXPECT_EQ(*set.rbegin(), 14) << tag;
    }
    // The view of a 1920 x 1080 screen is 12.8 x 7.2 units; one circle (0.6) more on each side.
    EXPECT_FLOAT_EQ(spawner->getMaxWidth(), 7.0f);
    EXPECT_FLOAT_EQ(spawner->getMaxHeight(), 4.2f);
}

TEST_F(SpawnerTest, EveryStepPlacesAShapeOfItsCodeOnTheSpawnRectangle) {
    open(1);
    // Twenty seconds stay well inside normal play. Even if every wait were 0.48 s, or 29 frames,
    // 1200 frames would hold about 42 steps, just over the 40 asked for.
    f.steps(60 * 20);
    auto steps = f.events("spawn_step");
    auto spawns = f.events("spawn");
    ASSERT_GT(steps.size(), 40u);
    std::set<int> edges;
    std::size_t placedSteps = 0;
    double lastTime = -1;
    for (const std::string& step : steps) {
        int edge = int(number(step, "edge"));
        edges.insert(edge);
        double x = number(step, "x"), y = number(step, "y");
        // Edges 1 and 3 are the top and bottom, where y is fixed and x varies. On the other two x
        // is fixed and y varies.
        if (edge == 1 || edge == 3) {
            EXPECT_FLOAT_EQ(float(y), edge == 1 ? 4.2f : -4.2f);
            EXPECT_LE(std::fabs(x), 7.0 + 1e-6);
        } else {
            EXPECT_FLOAT_EQ(float(x), edge == 2 ? 7.0f : -7.0f);
            EXPECT_LE(std::fabs(y), 4.2 + 1e-6);
        }
        int code = int(number(step, "shape"));
        double wait = number(step, "wait");
        EXPECT_NEAR(wait, code == 2 || code == 3 ? 0.48 : 0.4, 1e-6);
        double t = number(step, "game_time");
        if (lastTime >= 0) {
            // The shortest wait is 0.4 s; 0.39 leaves room for rounding.
            EXPECT_GT(t - lastTime, 0.39);
        }
        lastTime = t;
        placedSteps += hasField(step, "placed", "true");
    }
    EXPECT_EQ(edges.size(), 4u);
    // A step that places nothing leaves a step event but no spawn event, so only the placed steps
    // are compared.
    EXPECT_EQ(spawns.size(), placedSteps);
    // The first step comes as the scene starts.
    EXPECT_TRUE(hasField(steps[0], "game_time", "0"));
}

TEST_F(SpawnerTest, AFullPoolLosesTheStepUntilAShapeIsFreed) {
    Scene& s = open(0);  // the routine waits for the tutorial, so only these calls place shapes
    // Fifteen calls use up the square pool. The three after it fail for different reasons: no free
    // square, then codes 5 and 0, which have no pool.
    for (int i = 0; i < 15; ++i) EXPECT_TRUE(spawner->activateShape(1, {7, float(i) * 0.1f, 0}));
    EXPECT_FALSE(spawner->activateShape(1, {7, 2, 0}));
    EXPECT_FALSE(spawner->activateShape(5, {7, 2, 0}));
    EXPECT_FALSE(spawner->activateShape(0, {7, 2, 0}));
    EXPECT_EQ(f.events("spawn").size(), 15u);

    Square* third = nullptr;
    for (auto& o : s.objects())
        if (auto* b = o->getBehaviour<Square>(); b && b->slot == 3) third = b;
    ASSERT_NE(third, nullptr);
    // Disabling the behaviour is what frees a slot. Slot 3 is now the only free one, so the next
    // square has to reuse it.
    third->setEnabled(false);
    EXPECT_TRUE(spawner->activateShape(1, {-7, 1, 0}));
    auto spawns = f.events("spawn");
    ASSERT_EQ(spawns.size(), 16u);
    EXPECT_TRUE(hasField(spawns.back(), "slot", "3"));
    EXPECT_TRUE(hasField(spawns.back(), "kind", testing::quoted("square")));
    EXPECT_EQ(third->gameObject().transform().position(), (Vec3{-7, 1, 0}));
    // The spawn point is kept in the behaviour as well as in the transform.
    EXPECT_FLOAT_EQ(third->xconstant, -7.0f);
    EXPECT_FLOAT_EQ(third->yconstant, 1.0f);
}

TEST_F(SpawnerTest, AFirstPlaySpawnsNothingBeforeTheTapAndCountsFromIt) {
    open(0);
    f.steps(150);
    EXPECT_TRUE(f.events("spawn_step").empty());
    // What the tutorial tap and the dot's next frame do.
    HowToPlay::tapped(*f.engine) = true;
    DotAndTimeController::timeUntilHowToPlayClicked(*f.engine) = f.engine->timeSinceLevelLoad();
    // 150 + 29 steps stop one short of 180, the 3 s mark where the routine looks again.
    f.steps(29);
    EXPECT_TRUE(f.events("spawn_step").empty());
    f.steps(1);
    // The routine's check at 3 s, half a second after the frame of the tap (frame 151).
    auto steps = f.events("spawn_step");
    ASSERT_EQ(steps.size(), 1u) << "the first shape comes at the next once-a-second check";
    // Time is counted from the tap, so the first shape comes at 3.0 - 2.5167 = about 0.483 s and
    // not at 0.
    EXPECT_NEAR(number(steps[0], "game_time"), 3.0 - 151.0 / 60.0, 1e-4);

    // This takes the game time to about 56.5 s, past the start of the pause but short of the swarm
    // at 60.
    f.steps(60 * 56);
    // If no pause step is found, -1 stays and fails the lower bound below.
    double firstPause = -1;
    for (const std::string& step : f.events("spawn_step")) {
        if (hasField(step, "phase", testing::quoted("pause"))) {
            firstPause = number(step, "game_time");
            EXPECT_TRUE(hasField(step, "placed", "false"));
            break;
        }
        EXPECT_FALSE(hasField(step, "phase", testing::quoted("swarm")));
    }
    EXPECT_GE(firstPause, 55.0);
    // The last normal step comes before 55 and waits at most 0.48 s, so the first pause step must
    // fall before 55.5.
    EXPECT_LT(firstPause, 55.5);
}

}  // namespace
}  // namespace qv
