/*
 * Stores the default best time if the key is missing, even when there is no label, then shows the
 * stored text unchanged.
 */
#include "menus/best_num.hpp"

#include "gamecore/preference_keys.hpp"
#include "platform/engine.hpp"
#include "platform/services/preference_store.hpp"
#include "platform/text_label.hpp"

namespace qv {

void BestNum::start() {
    PreferenceStore& store = *engine().services().prefs;
    if (!store.hasKey(prefs::bestTime)) store.setString(prefs::bestTime, prefs::bestTimeDefault);
    if (bestText) bestText->text = store.getString(prefs::bestTime, prefs::bestTimeDefault);
}

}  // namespace qv
