#include "menus/leader_boards.hpp"

#include "gamecore/one_time_event.hpp"
#include "gamecore/preference_keys.hpp"
#include "menus/test.hpp"
#include "platform/device_services.hpp"
#include "platform/engine.hpp"
#include "platform/game_object.hpp"

namespace qv {

void LeaderBoards::start() {
    if (Test::installer(engine()) != Test::googlePlay) {
        gameObject().setActive(false);
        return;
    }
    findButtonClick();
}

// The overlay opens over the home screen, which stays: every tap has to click.
void LeaderBoards::onTap() {
    press(ClickVariant::PlayOrEnable, &LeaderBoards::showLeaderboard, 0.2f);
}

void LeaderBoards::showLeaderboard() {
    sendOneTimeEvent(engine(), prefs::firstLeaderboard);
    if (Test::installer(engine()) == Test::googlePlay)
        engine().services().gameNetwork->showLeaderboardOverlay();
}

}  // namespace qv
