// A label keeps to its share of a panel that an aspect scaler stretches: on a narrow screen it
// moves in and narrows with the panel, and it follows a window that changes size.
#include "layout/label_in_panel.hpp"

#include <gtest/gtest.h>

#include "layout/kinetic_sprite_scaler.hpp"
#include "platform/image.hpp"
#include "support/engine_fixture.hpp"

namespace qv {
namespace {

// A 9.4 unit panel a little below the middle, with a label in the middle of its right half and
// one across a 12.8 unit image (a veil over the view), as the game's scenes have them.
void panelScene(Scene& s) {
    GameObject& panel = s.createObject("Panel");
    panel.setTag("Panel");
    panel.transform().setPosition({0.5f, -2, 0});
    panel.addSprite(PictureId{}, {9.4f, 2.2f}, {1, 1, 1, 1}, 0);
    panel.addBehaviour<kineticSpriteScaler>();
    GameObject& label = s.createObject("Label");
    label.setTag("Label");
    label.transform().setPosition({2.85f, -1.8f, 0});
    label.addText("text", 26, {1, 1, 1, 1});
    auto& fit = label.addBehaviour<LabelInPanel>();
    fit.panel = panel.handle();
    fit.centreShare = 0.25f;
    fit.widthShare = 0.468f;

    GameObject& veil = s.createObject("Veil");
    veil.transform().setLocalScale({12.8f, 7.2f, 1});
    veil.addImage({0, 0, 0, 0.5f}, false).size = {1, 1};
    GameObject& line = s.createObject("Line");
    line.setTag("Line");
    line.addText("line", 34, {1, 1, 1, 1});
    auto& across = line.addBehaviour<LabelInPanel>();
    across.panel = veil.handle();
    across.widthShare = 0.9f;
}

TEST(LabelInPanel, FollowsThePanelsWidth) {
    struct Case {
        int width, height;
        float panelScale;  // what the panel's scaler makes of it on this screen
    };
    // 16:9 keeps the layout; 4:3 narrows the panel to 0.875 of it, 21:9 widens it.
    const Case cases[] = {{1920, 1080, 1},
                          {960, 720, 0.875f},
                          {2560, 1080, 1 + (2560.0f / 1080 / (16.0f / 9) - 1) / 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
        testing::EngineFixture f({{c.width, c.height}, 60, 1});
        Scene& s = f.open("panel", panelScene);
        f.steps(1);
        GameObject& label = *s.findWithTag("Label");
        const float width = 9.4f * c.panelScale;
        EXPECT_NEAR(label.text()->maxWidth, 0.468f * width, 1e-4f);
        EXPECT_NEAR(label.transform().position().x, 0.5f + 0.25f * width, 1e-4f);
        // Only across: the height is the label's own.
        EXPECT_FLOAT_EQ(label.transform().position().y, -1.8f);
        // A veil the scene did not stretch keeps its laid-out width.
        EXPECT_NEAR(s.findWithTag("Line")->text()->maxWidth, 0.9f * 12.8f, 1e-4f);
    }
}

TEST(LabelInPanel, FollowsAWindowThatChangesSize) {
    testing::EngineFixture f({{1920, 1080}, 60, 1});
    Scene& s = f.open("panel", panelScene);
    f.steps(1);
    f.engine->screen() = {1440, 1080};
    f.steps(2);
    EXPECT_NEAR(s.findWithTag("Label")->text()->maxWidth, 0.468f * 9.4f * 0.875f, 1e-4f);
}

TEST(LabelInPanel, LeavesTheLabelAloneOnceThePanelIsGone) {
    testing::EngineFixture f({{960, 720}, 60, 1});
    Scene& s = f.open("panel", panelScene);
    f.steps(1);
    GameObject& label = *s.findWithTag("Label");
    const float width = label.text()->maxWidth;
    s.destroy(*s.findWithTag("Panel"));
    f.engine->screen() = {1920, 1080};
    f.steps(2);
    EXPECT_FLOAT_EQ(label.text()->maxWidth, width);
}

}  // namespace
}  // namespace qv
