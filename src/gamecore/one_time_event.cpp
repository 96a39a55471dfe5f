#include "gamecore/one_time_event.hpp"

#include "platform/engine.hpp"
#include "platform/services/analytics.hpp"
#include "platform/services/preference_store.hpp"

namespace qv {

bool sendOneTimeEvent(Engine& engine, std::string_view name) {
    PreferenceStore& prefs = *engine.services().prefs;
    if (prefs.getInt(name, 0) != 0) return false;
    // The flag goes first: a crash between the two loses an event rather than sending it twice.
    prefs.setInt(name, 1);
    engine.services().analytics->customEvent(name);
    return true;
}

}  // namespace qv
