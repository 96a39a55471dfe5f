#include "sharing/rate.hpp"

#include "build_settings.hpp"
#include "gamecore/one_time_event.hpp"
#include "gamecore/preference_keys.hpp"
#include "menus/test.hpp"
#include "platform/device_services.hpp"
#include "platform/engine.hpp"
#include "platform/game_object.hpp"

namespace qv {

void Rate::start() {
    findButtonClick();
    if (Test::installer(engine()) != Test::googlePlay) gameObject().setActive(false);
}

// The store opens over the game, which stays on the home screen: every tap clicks. The first
// use counts after the click.
void Rate::onTap() {
    click(ClickVariant::PlayOrEnable);
    sendOneTimeEvent(engine(), prefs::firstRate);
    dipAndSchedule(&Rate::openAndroidMarket, 0.2f);
}

void Rate::openAndroidMarket() {
    engine().services().links->open(settings::storeUrl);
}

}  // namespace qv
