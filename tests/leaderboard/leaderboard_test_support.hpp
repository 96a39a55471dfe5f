#pragma once
// What the leaderboard tests share: the real scenes over an engine whose back-end is a small
// leaderboard in memory, and a way to read the five rows on screen.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "leaderboard/leader_board_controller_non_google_play.hpp"
#include "leaderboard/leader_boards_setup.hpp"
#include "platform/scene.hpp"
#include "scenes/leaderboard_scene.hpp"
#include "support/engine_fixture.hpp"

namespace qv::testing {

inline void emptyScene(Scene&) {}

struct RowOnScreen {
    std::string rank, name, score;
    Color color;
};

class LeaderboardTest : public ::testing::Test {
  protected:
    using Screen = LeaderBoardControllerNonGooglePlay;

    void SetUp() override { f.engine->registerScene("home", emptyScene); }

    // The device signed in as `playerId` (as the sign-in at start-up would have left it).
    void signedInAs(const std::string& playerId) {
        LeaderBoardsSetup::devicesBackendId(*f.engine) = playerId;
        f.board->signedIn = playerId;
    }
    // Opens the screen and runs until its first display, 1 s later.
    Screen& open() {
        f.open("leaderboard", buildLeaderboardScene);
        f.steps(60);
        return screen();
    }
    Screen& screen() {
        Screen* s = controller();
        EXPECT_NE(s, nullptr);
        return *s;
    }
    Screen* controller() {
        for (auto& o : f.engine->scene()->objects())
            if (auto* s = o->getBehaviour<Screen>()) return s;
        return nullptr;
    }
    GameObject& tagged(std::string_view tag) {
        GameObject* o = f.engine->scene()->findWithTag(tag);
        EXPECT_NE(o, nullptr) << tag;
        return *o;
    }
    TextLabel& label(std::string_view tag) { return *tagged(tag).text(); }
    RowOnScreen row(int i) {
        std::string n = std::to_string(i);
        return {label("rank" + n).text, label("name" + n).text, label("score" + n).text,
                label("rank" + n).color};
    }
    // Taps a field and types into it, one frame each.
    void typeInto(std::string_view tag, std::string_view text) {
        focus(tag);
        f.engine->input().text(text);
        f.steps(1);
    }
    void focus(std::string_view tag) {
        GameObject& o = tagged(tag);
        if (o.inputField()->focused()) return;
        Vec3 p = f.engine->scene()->mainCamera().worldToScreen(o.transform().position());
        f.engine->input().tap(p.x, p.y);
        f.steps(1);
    }
    void key(std::string_view name) {
        f.engine->input().key(name);
        f.steps(1);
    }

    EngineFixture f;
};

inline bool sameColor(Color a, Color b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

}  // namespace qv::testing
