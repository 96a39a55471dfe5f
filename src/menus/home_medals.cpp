/*
 * Turns the stored best time into a number and shows a medal for each threshold it reaches.
 */
#include "menus/home_medals.hpp"

#include <cstdint>

#include "gamecore/game_time.hpp"
#include "gamecore/preference_keys.hpp"
#include "platform/engine.hpp"
#include "platform/scene.hpp"
#include "platform/services/preference_store.hpp"

namespace qv {

void HomeMedals::start() {
    std::int64_t best =
        parseScore(engine().services().prefs->getString(prefs::bestTime, prefs::bestTimeDefault));
    // The steps add up: 130 passes 60 and 120, so bronze and silver show, and the check against
    // 180 returns before gold.
    if (best < 60) return;
    show("Bronze");
    if (best < 120) return;
    show("Silver");
    if (best < 180) return;
    show("Gold");
}

void HomeMedals::show(const char* tag) {
    if (GameObject* medal = scene().findWithTag(tag))
        if (SpriteRenderer* sprite = medal->sprite()) sprite->setEnabled(true);
}

}  // namespace qv
