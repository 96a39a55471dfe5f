// A run picked up part way (the replay of one game of a long session): the random generator's
// state, the engine's step and focus, and the moment a scene change can be noted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/engine_fixture.hpp"

namespace qv {
namespace {

TEST(RandomState, AGeneratorGivenAnothersStateGoesOnWithTheSameNumbers) {
    Random a(7);
    for (int i = 0; i < 1000; ++i) a.next();
    Random b(12345);
    ASSERT_TRUE(b.setState(a.state()));
    for (int i = 0; i < 100; ++i) ASSERT_EQ(a.range(0, 1000), b.range(0, 1000));
    auto again = parseRandomState(randomStateText(a.state()));
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(*again, a.state());
    // The all-zero state would give zeros for ever.
    Random::State before = b.state();
    EXPECT_FALSE(b.setState({0, 0, 0, 0}));
    EXPECT_EQ(b.state(), before);
}

TEST(RandomState, ATextThatIsNotFourGroupsOfEightHexDigitsIsRefused) {
    const char* bad[] = {"",
                         "00000000 00000000 00000000 00000000",
                         "0000001 00000000 00000000 00000001",
                         "00000001 00000000 00000000",
                         "00000001 00000000 00000000 00000000 00000000",
                         "0000000g 00000000 00000000 00000001",
                         "+0000001 00000000 00000000 00000001",
                         "00000001  00000000 00000000 00000001",
                         " 00000001 00000000 00000000 00000001"};
    for (const char* text : bad) EXPECT_FALSE(parseRandomState(text).has_value()) << text;
    auto upper = parseRandomState("9E3779B9 7f4a7c15 00000000 00000001");
    ASSERT_TRUE(upper.has_value());
    EXPECT_EQ((*upper)[0], 0x9e3779b9u);
}

// Draws from the engine's generator as it wakes and every frame, and traces what it drew.
class Drawer : public Behaviour {
  public:
    void awake() override { draw("awake"); }
    void update() override { draw("update"); }
    void draw(const char* when) {
        engine()
            .trace()
            .event("drew")
            .field("when", when)
            .field("value", engine().random().range(0, 1000));
    }
};

void drawerScene(Scene& s) {
    s.createObject("drawer").addBehaviour<Drawer>();
}
void emptyScene(Scene&) {}

struct SceneChange {
    std::string name;
    EnginePickUp at;
};

void noteChange(void* context, Engine& engine, std::string_view name) {
    auto* changes = static_cast<std::vector<SceneChange>*>(context);
    changes->push_back({std::string(name), {engine.frame(), engine.random().state(), true}});
}

std::vector<std::string> linesFrom(const std::vector<std::string>& lines, std::size_t first) {
    return {lines.begin() + std::ptrdiff_t(first), lines.end()};
}

TEST(PickUp, AnEnginePickedUpAtASceneChangeRunsThatSceneAsTheFirstEngineDid) {
    testing::EngineFixture first;
    std::vector<SceneChange> changes;
    first.engine->setSceneListener(noteChange, &changes);
    first.engine->registerScene("drawer", drawerScene);
    first.open("before", emptyScene);
    // Some draws in an earlier scene, so the later one starts from a state no seed gives.
    for (int i = 0; i < 37; ++i) first.engine->random().next();
    first.steps(100);
    first.engine->loadScene("drawer");
    std::size_t from = first.lines.size();
    first.steps(30);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].name, "before");
    EXPECT_EQ(changes[0].at.frame, 0u);
    EXPECT_EQ(changes[1].name, "drawer");
    EXPECT_EQ(changes[1].at.frame, 101u);

    testing::EngineFixture second;
    second.engine->registerScene("drawer", drawerScene);
    second.engine->pickUp(changes[1].at);
    second.engine->loadScene("drawer");
    second.steps(30);
    // The same steps, times and numbers drawn, from the scene's first line on.
    EXPECT_EQ(second.lines, linesFrom(first.lines, from));
    EXPECT_EQ(second.engine->frame(), first.engine->frame());
    ASSERT_FALSE(second.lines.empty());
    EXPECT_NE(second.lines[0].find("\"frame\":101,"), std::string::npos) << second.lines[0];
}

TEST(PickUp, AnEnginePickedUpInTheBackgroundBuildsItsSceneButRunsNothingUntilFocused) {
    testing::EngineFixture f;
    f.engine->registerScene("drawer", drawerScene);
    f.engine->pickUp({500, std::nullopt, false});
    f.engine->loadScene("drawer");
    f.steps(3);
    EXPECT_EQ(f.engine->frame(), 503u);
    EXPECT_EQ(f.events("drew").size(), 1u);  // awake only
    f.engine->input().focus(true);
    f.steps(1);
    EXPECT_EQ(f.events("drew").size(), 2u);
}

}  // namespace
}  // namespace qv
