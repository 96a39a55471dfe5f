// Dropdowns and input fields as the engine routes taps and typed text to them.
#include <gtest/gtest.h>

#include "support/engine_fixture.hpp"

namespace qv {
namespace {

class Listener : public Behaviour {
  public:
    std::vector<int> values;
    std::vector<std::string> edits, ends;
    void onChoice(Dropdown& d) { values.push_back(d.value()); }
    void onEdit(const std::string& t) { edits.push_back(t); }
    void onEnd(const std::string& t) { ends.push_back(t); }
};

void widgetScene(Scene& s) {
    GameObject& drop = s.createObject("songs");
    drop.setTag("dropdown");
    Dropdown& d = drop.addDropdown();
    d.options = {"Jungle Storm", "Modular Shift", "Artifacts From The Future", "Spontaneous Crash"};
    d.size = {4, 0.6f};
    drop.addBoxCollider(d.size);
    drop.transform().setPosition({0, 2, 0});
    auto& l = drop.addBehaviour<Listener>();
    d.onValueChanged(BoundCall<Dropdown&>(&l, &Listener::onChoice));

    GameObject& field = s.createObject("name");
    field.setTag("field");
    InputField& f = field.addInputField();
    f.characterLimit = 5;
    field.addBoxCollider(f.size);
    field.transform().setPosition({0, -2, 0});
    f.onValueChanged(BoundCall<const std::string&>(&l, &Listener::onEdit));
    f.onEndEdit(BoundCall<const std::string&>(&l, &Listener::onEnd));
}

struct Widgets : ::testing::Test {
    testing::EngineFixture f;
    Scene* s = nullptr;
    Listener* l = nullptr;
    void SetUp() override {
        s = &f.open("widgets", widgetScene);
        l = s->objects()[0]->getBehaviour<Listener>();
    }
    void tapWorld(float x, float y) {
        Vec3 p = s->mainCamera().worldToScreen({x, y, 0});
        f.engine->input().tap(p.x, p.y);
        f.steps(1);
    }
};

TEST_F(Widgets, DropdownOpensOnATapAndATapOnARowChoosesIt) {
    Dropdown& d = *s->objects()[0]->dropdown();
    tapWorld(0, 2);
    EXPECT_TRUE(d.expanded());
    // Rows open below the box, one box height each: the third row is index 2.
    tapWorld(0.5f, 2 - 0.3f - 0.6f * 2.5f);
    EXPECT_FALSE(d.expanded());
    EXPECT_EQ(d.value(), 2);
    EXPECT_EQ(l->values, std::vector<int>{2});
    // Choosing the same row again changes nothing; a tap beside the list only closes it.
    tapWorld(0, 2);
    tapWorld(0.5f, 2 - 0.3f - 0.6f * 2.5f);
    tapWorld(0, 2);
    tapWorld(5, -3);
    EXPECT_FALSE(d.expanded());
    EXPECT_EQ(l->values.size(), 1u);
    // Setting the value by code notifies as well.
    d.setValue(0);
    EXPECT_EQ(l->values.back(), 0);
}

TEST_F(Widgets, AStretchedDropdownPicksTheRowDrawnUnderTheTap) {
    // The aspect scalers stretch a dropdown through its scale: 3 x 0.9 units, rows 0.9 tall.
    GameObject& o = *s->objects()[0];
    Dropdown& d = *o.dropdown();
    o.transform().setLocalScale({0.75f, 1.5f, 1});
    EXPECT_FLOAT_EQ(d.drawnSize().x, 3);
    EXPECT_FLOAT_EQ(d.drawnSize().y, 0.9f);
    tapWorld(0, 2);
    ASSERT_TRUE(d.expanded());
    // The last row spans 2 - 0.45 - 2.7 .. 2 - 0.45 - 3.6; past the box's width is no row.
    EXPECT_EQ(d.rowAt({1.4f, 2 - 0.45f - 0.9f * 3.5f}), 3);
    EXPECT_EQ(d.rowAt({1.6f, 2 - 0.45f - 0.9f * 3.5f}), -1);
    EXPECT_EQ(d.rowAt({0, 2 - 0.45f - 0.9f * 4.1f}), -1);
    tapWorld(-1.4f, 2 - 0.45f - 0.9f * 3.5f);
    EXPECT_EQ(d.value(), 3);
}

TEST_F(Widgets, InputFieldTakesTypingUntilReturnOrFocusMoves) {
    InputField& field = *s->objects()[1]->inputField();
    f.engine->input().text("ignored");  // nothing is focused yet
    f.steps(1);
    EXPECT_TRUE(field.text().empty());
    tapWorld(0, -2);
    ASSERT_TRUE(field.focused());
    f.engine->input().text("Añ");
    f.engine->input().text("nabel");  // the limit is 5 characters, not bytes
    f.engine->input().key("BackSpace");
    f.steps(1);
    EXPECT_EQ(field.text(), "Añna");
    std::vector<std::string> edits = {"Añ", "Añnab", "Añna"};
    EXPECT_EQ(l->edits, edits);
    f.engine->input().key("Return");
    f.steps(1);
    EXPECT_FALSE(field.focused());
    EXPECT_EQ(l->ends, std::vector<std::string>{"Añna"});
    // Focus again, then a tap elsewhere ends the edit too.
    tapWorld(0, -2);
    tapWorld(4, 0);
    EXPECT_EQ(l->ends.size(), 2u);
}

}  // namespace
}  // namespace qv
