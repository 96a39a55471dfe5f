/*
 * Takes the button off Google Play installs; elsewhere a tap loads the leaderboard scene.
 */
#include "menus/leaderboard_scene_button.hpp"

#include "gamecore/scene_names.hpp"
#include "menus/test.hpp"
#include "platform/engine.hpp"
#include "platform/game_object.hpp"

namespace qv {

void LeaderboardSceneButton::start() {
    if (Test::installer(engine()) == Test::googlePlay) {
        gameObject().setActive(false);
        return;
    }
    findButtonClick();
}

void LeaderboardSceneButton::onTap() {
    // The load at 0.2 s comes after the button's rise at 0.1 s.
    press(ClickVariant::Enable, &LeaderboardSceneButton::loadLeaderboard, 0.2f);
}

void LeaderboardSceneButton::loadLeaderboard() {
    engine().loadScene(scenes::leaderboard);
}

}  // namespace qv
