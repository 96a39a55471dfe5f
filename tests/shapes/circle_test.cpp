// The circle's four hops clear of the dot, its rests and its eight-frame dash.
#include "shapes/circle.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/dot_and_time_controller.hpp"
#include "shape_scene.hpp"

namespace qv {
namespace {

using testing::EngineFixture;

// The circle template's sprite is 0.5 across; the dot's trigger has radius 0.25.
constexpr float circleRadius = 0.25f, dotRadius = 0.25f;

class CircleTest : public ::testing::Test {
  protected:
    explicit CircleTest(int fps = 60) : f(EngineConfig{{1920, 1080}, fps, 7}) {}
    void SetUp() override {
        f.store.setInt("plays", 0);
        scene = &f.open("circle", testing::dotScene);
        circle = &testing::pooled<Circle>(*scene, testing::circleTemplate, 2);
    }

    Vec3 position() const { return circle->transform().position(); }
    // Activates the circle once so its preparation has read "plays" (0, a first play).
    void prepare() {
        circle->activate({7, 3, 0});
        f.steps(1);
        circle->setEnabled(false);
    }
    // The step of each coming frame.
    std::vector<Vec3> moves(int frames) {
        std::vector<Vec3> out;
        for (int i = 0; i < frames; ++i) {
            Vec3 before = position();
            f.steps(1);
            out.push_back(position() - before);
        }
        return out;
    }

    EngineFixture f;
    Scene* scene = nullptr;
    Circle* circle = nullptr;
};

bool still(Vec3 d) {
    return std::fabs(d.x) < 1e-7f && std::fabs(d.y) < 1e-7f;
}
bool same(Vec3 a, Vec3 b) {
    return std::fabs(a.x - b.x) < 1e-5f && std::fabs(a.y - b.y) < 1e-5f;
}

// How close the line from `from` along `way` comes to the origin, ahead of `from`.
float missDistance(Vec3 from, Vec3 way) {
    float len2 = way.x * way.x + way.y * way.y;
    float t = std::max(0.0f, -(from.x * way.x + from.y * way.y) / len2);
    return std::hypot(from.x + t * way.x, from.y + t * way.y);
}

struct Interval {
    float gameTime;
    float s;
};

TEST_F(CircleTest, HopIntervalShrinksWithGameTimeDownToAFloor) {
    prepare();
    const Interval table[] = {{0, 1.8f}, {90, 1.3f}, {180, 0.8f}, {270, 0.3f}, {400, 0.3f}};
    for (const Interval& row : table) {
        SCOPED_TRACE(::testing::Message() << "game time " << row.gameTime);
        testing::setGameTime(f, row.gameTime);
        circle->activate({7, 3, 0});
        EXPECT_NEAR(circle->shapespeed, row.s, 1e-5);
        circle->setEnabled(false);
    }
}

TEST_F(CircleTest, FirstActivationOfAFirstPlayCountsTheTutorialWait) {
    // The tutorial was tapped half a second in; the circle is placed at 1 s.
    f.steps(59);
    DotAndTimeController::timeUntilHowToPlayClicked(*f.engine) = 0.5f;
    float now = f.engine->timeSinceLevelLoad();
    circle->activate({7, 3, 0});
    EXPECT_NEAR(circle->shapespeed, 1.8f - now / 180.0f, 1e-6);
    // Its preparation has read "plays" 0 since: the next activation subtracts the wait.
    f.steps(1);
    circle->setEnabled(false);
    now = f.engine->timeSinceLevelLoad();
    circle->activate({7, 3, 0});
    EXPECT_NEAR(circle->shapespeed, 1.8f - (now - 0.5f) / 180.0f, 1e-6);
}

TEST_F(CircleTest, HopStartTimesIncludeEquality) {
    prepare();
    // The float sum of frame times after 20 frames; with S twice that, hop 2 is due exactly then.
    float te = 0;
    for (int i = 0; i < 20; ++i) te += f.engine->deltaTime();
    for (float s : {te + te, std::nextafter(te + te, 10.0f)}) {
        SCOPED_TRACE(s);
        testing::setGameTime(f, 0);
        circle->activate({7, 3, 0});
        circle->shapespeed = s;
        auto m = moves(21);
        for (int i = 8; i < 19; ++i) EXPECT_TRUE(still(m[i])) << "frame " << i + 1;
        // Frame 20 at equality, frame 21 just after it.
        bool equal = s == te + te;
        EXPECT_EQ(!still(m[19]), equal);
        EXPECT_FALSE(still(m[20]));
        circle->setEnabled(false);
    }
}

// Frame rate and hop interval S.
struct Pace {
    int fps;
    float s;
};

class CirclePaceTest : public CircleTest, public ::testing::WithParamInterface<Pace> {
  protected:
    CirclePaceTest() : CircleTest(GetParam().fps) {}
};

TEST_P(CirclePaceTest, FourEightFrameHopsThenAnEightFrameDashToTheOrigin) {
    const Pace pace = GetParam();
    prepare();
    testing::setGameTime(f, 0);
    circle->activate({7, 3, 0});
    circle->shapespeed = pace.s;
    // Enough frames for all four hops and the dash at 2S, plus a margin.
    int frames = int(std::ceil(2 * pace.s * float(pace.fps))) + 60;
    std::vector<Vec3> m = moves(frames);
    std::vector<Vec3> at;  // position after each frame
    {
        Vec3 p{7, 3, 0};
        for (Vec3 d : m) at.push_back(p = p + d);
    }

    // Group the moving frames into runs of one step vector; rests are frames standing still.
    struct Run {
        int first, length;
        bool afterRest;
    };
    std::vector<Run> runs;
    bool rested = false;
    for (int i = 0; i < int(m.size()); ++i) {
        if (still(m[i])) {
            rested = true;
            continue;
        }
        if (runs.empty() || rested || !same(m[i], m[i - 1]))
            runs.push_back({i, 1, rested && !runs.empty()});
        else
            ++runs.back().length;
        rested = false;
    }
    ASSERT_GE(runs.size(), 5u);
    for (int h = 0; h < 4; ++h) EXPECT_EQ(runs[h].length, 8) << "hop " << h + 1;
    // The dash keeps its step past the origin; its eighth frame ends on the origin.
    const Run& dash = runs[4];
    EXPECT_GE(dash.length, 9);
    Vec3 end = at[std::size_t(dash.first + 7)];
    EXPECT_NEAR(end.x, 0, 1e-5);
    EXPECT_NEAR(end.y, 0, 1e-5);
    // The dash starts at the first frame with te >= 2S, or right after hop 4 if that is later.
    int hop4End = runs[3].first + 8;
    int due = 0;  // index of the first frame whose summed frame time reaches S + S
    for (float te = f.engine->deltaTime(); te < pace.s + pace.s; te += f.engine->deltaTime()) ++due;
    EXPECT_EQ(dash.first, std::max(hop4End, due));
    // Hops that take longer than the rest spacing run back to back, none skipped.
    if (8.0f / float(pace.fps) > 0.5f * pace.s) {
        for (int h = 1; h < 5; ++h) EXPECT_FALSE(runs[h].afterRest) << "run " << h;
    }
}

INSTANTIATE_TEST_SUITE_P(FrameRates, CirclePaceTest,
                         ::testing::Values(Pace{60, 1.8f}, Pace{30, 1.8f}, Pace{60, 0.3f},
                                           Pace{30, 0.3f}),
                         [](const auto& info) {
                             return std::to_string(info.param.fps) + "fps_S" +
                                    std::to_string(int(info.param.s * 10));
                         });

TEST_F(CircleTest, RedrawsAHopThatStopsShortOfTheDotOnALineThroughIt) {
    prepare();
    // Find a generator state whose first target lies between the circle at (6, 0) and the dot,
    // on a line that the swept circle, extended 100 units, would take into the dot.
    const Vec3 from{6, 0, 0};
    Camera& cam = scene->mainCamera();
    std::uint64_t seed = 0;
    Vec3 refused{};
    for (std::uint64_t s = 1; s < 100000 && !seed; ++s) {
        Random r(s);
        float x = cam.screenToWorld({float(r.range(0, 1920)), 0, 0}).x;
        if (x <= 2 || x >= from.x) continue;  // the column rule draws differently near the dot
        float y = cam.screenToWorld({0, float(r.range(0, 1080)), 0}).y;
        Vec3 way{x - from.x, y - from.y, 0};
        if (missDistance(from, way) < circleRadius + dotRadius - 0.1f) {
            seed = s;
            refused = {x, y, 0};
        }
    }
    ASSERT_NE(seed, 0u);
    testing::setGameTime(f, 0);
    circle->activate(from);
    f.engine->random().reseed(seed);
    auto m = moves(8);
    Vec3 way = m[0] * 8.0f;
    Vec3 target = from + way;
    EXPECT_FALSE(same(target, refused)) << "the refused target was taken";
    EXPECT_GT(missDistance(from, way), circleRadius + dotRadius - 1e-5f);
    EXPECT_NEAR(position().x, target.x, 1e-4);
    EXPECT_NEAR(position().y, target.y, 1e-4);
}

TEST_F(CircleTest, HopTargetsLieOnScreenAndClearOfTheDot) {
    prepare();
    Camera& cam = scene->mainCamera();
    const float pixel = 2 * cam.orthographicSize / 1080.0f;
    const Vec3 spawns[] = {{7, 3, 0}, {-7, -4, 0}, {0.5f, 4.2f, 0}, {-3, -4.2f, 0}, {7, 0, 0}};
    int inColumn = 0;
    for (int i = 0; i < 200; ++i) {
        Vec3 from = spawns[i % 5];
        testing::setGameTime(f, 0);
        circle->activate(from);
        f.steps(8);
        Vec3 target = position();
        SCOPED_TRACE(::testing::Message() << "target " << target.x << ", " << target.y);
        EXPECT_GE(target.x, -cam.halfWidth() - 1e-4f);
        EXPECT_LT(target.x, cam.halfWidth());
        EXPECT_GE(target.y, -cam.halfHeight() - 1e-4f);
        EXPECT_LT(target.y, cam.halfHeight());
        EXPECT_GT(missDistance(from, target - from), circleRadius + dotRadius - 1e-5f);
        // Within 2 units of the centre line a target keeps a circle height off the dot's row.
        if (std::fabs(target.x) <= 2) {
            ++inColumn;
            EXPECT_GE(std::fabs(target.y), 0.5f - pixel);
        }
        circle->setEnabled(false);
    }
    EXPECT_GT(inColumn, 20);
}

}  // namespace
}  // namespace qv
