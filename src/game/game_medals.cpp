/*
 * Each frame turns the scene's clock into whole game seconds and hands every medal that is due to
 * awardMedal, which sets the flag that stops a repeat.
 */
#include "game/game_medals.hpp"

#include "game/dot_and_time_controller.hpp"
#include "game/medal_award.hpp"
#include "gamecore/preference_keys.hpp"
#include "platform/engine.hpp"
#include "platform/services/preference_store.hpp"

namespace qv {

void GameMedals::start() {
    earnedBronze = earnedSilver = earnedGold = false;
    gameTime = 0;
    plays = engine().services().prefs->getInt(prefs::plays, 0);
}

void GameMedals::update() {
    float g = engine().timeSinceLevelLoad();
    if (plays == 0) g -= DotAndTimeController::timeUntilHowToPlayClicked(engine());
    gameTime = int(g);

    if (gameTime >= 6 && !earnedBronze)
        awardMedal(*this, bronzeMedal, obj, earnedBronze, g, "GameMedals");
    // A long frame that jumps from 5 to 18 seconds still awards all three in this one update, in
    // order.
    if (gameTime < 12) return;
    if (!earnedSilver) awardMedal(*this, silverMedal, obj, earnedSilver, g, "GameMedals");
    if (gameTime < 18 || earnedGold) return;
    awardMedal(*this, goldMedal, obj, earnedGold, g, "GameMedals");
}

}  // namespace qv
