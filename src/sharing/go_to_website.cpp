/*
 * A tap records the one-time event, makes the click and leaves opening the site to a scheduled
 * step, so onTap itself does not call the link service.
 */
#include "sharing/go_to_website.hpp"

#include "build_settings.hpp"
#include "gamecore/one_time_event.hpp"
#include "gamecore/preference_keys.hpp"
#include "platform/device_services.hpp"
#include "platform/engine.hpp"

namespace qv {

void goToWebsite::start() {
    findButtonClick();
}

// The first use counts before the click.
void goToWebsite::onTap() {
    sendOneTimeEvent(engine(), prefs::firstWebsite);
    click(ClickVariant::PlayOrEnable);
    dipAndSchedule(&goToWebsite::openMarrowfenWebsite, 0.2f);
}

void goToWebsite::openMarrowfenWebsite() {
    engine().services().links->open(settings::websiteUrl);
}

}  // namespace qv
