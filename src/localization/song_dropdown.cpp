/*
 * Restores the stored song choice first and translates the texts later, once localization is
 * ready. The start routine fills the table, selects the saved index and then waits before
 * replacing the English caption and options. DropdownValueChanged copies each new index to the
 * engine's shared value and to the preferences, and finishedStart decides whether that change may
 * click.
 */
#include "localization/song_dropdown.hpp"

#include <string>

#include "gamecore/preference_keys.hpp"
#include "localization/song_names.hpp"
#include "platform/audio_source.hpp"
#include "platform/dropdown.hpp"
#include "platform/engine.hpp"
#include "platform/game_object.hpp"
#include "platform/localization_ready.hpp"
#include "platform/scene.hpp"
#include "platform/services/log.hpp"
#include "platform/services/preference_store.hpp"
#include "platform/text_label.hpp"

namespace qv {

namespace {
struct ChosenSong {
    int index = 0;
};
}  // namespace

int& songDropdown::song(Engine& engine) {
    return engine.context().get<ChosenSong>().index;
}

void songDropdown::start() {
    startRoutine(startSequence());
}

Routine songDropdown::startSequence() {
    populateLocalizedDropdownTexts();
    finishedStart = false;
    buttonClick = gameObject().audio();
    int& chosen = song(engine());
    chosen = engine().services().prefs->getInt(prefs::song, 0);
    dropdown = gameObject().dropdown();
    if (!dropdown) co_return;
    // The handler reads the `dropdown` member, so that has to be set before a change can arrive.
    dropdown->onValueChanged(BoundCall<Dropdown&>(this, &songDropdown::DropdownValueChanged));
    // A change fires the handler at once, which stores the same index again, silently.
    dropdown->setValue(chosen);
    whitenTints();
    if (GameObject* caption = scene().findWithTag("dropdownLabel"))
        dropdownLabelText = caption->text();

    // The list already works during this wait: a song picked now is stored, but without a click
    // because finishedStart is still false.
    co_await localizationReady(engine());

    const Locale& selected = engine().services().localization->selectedLocale();
    if (!dropdownLabelText) co_return;
    // A text the table lacks ends the routine here: the click stays silent from then on.
    if (!setLabelTextByLocale(selected, std::string(dropdownLabelText->text))) co_return;
    if (!setOptionsTextByLocale(selected)) co_return;
    finishedStart = true;
}

void songDropdown::DropdownValueChanged(Dropdown&) {
    // With the source disabled, the first change enables it, which starts the clip; later changes
    // find it enabled and play it from the start.
    if (finishedStart && buttonClick) {
        if (buttonClick->enabled())
            buttonClick->play();
        else
            buttonClick->setEnabled(true);
    }
    int& chosen = song(engine());
    chosen = dropdown->value();
    engine().services().prefs->setInt(prefs::song, chosen);
    whitenTints();
}

// Loads the rows of every locale, since this runs before the selected one is known.
void songDropdown::populateLocalizedDropdownTexts() {
    localizedDropdownTexts.fill(songNameRows());
}

// `labelText` is the English key. The label holds the translation afterwards, so its text can't
// serve as the key for a second call.
bool songDropdown::setLabelTextByLocale(const Locale& locale, std::string_view labelText) {
    auto found = localizedDropdownTexts.find(locale.identifierCode(), labelText);
    if (!found) {
        engine().log().error("the song names have no \"" + locale.identifierCode() +
                             "\" entry for \"" + std::string(labelText) + "\"");
        return false;
    }
    dropdownLabelText->text = std::string(*found);
    return true;
}

// Each option is both the key and the place for its translation. If the third has no entry, the
// first two are already translated and the rest stay English.
bool songDropdown::setOptionsTextByLocale(const Locale& locale) {
    for (std::string& option : dropdown->options) {
        auto found = localizedDropdownTexts.find(locale.identifierCode(), option);
        if (!found) {
            engine().log().error("the song names have no \"" + locale.identifierCode() +
                                 "\" entry for \"" + option + "\"");
            return false;
        }
        option = std::string(*found);
    }
    return true;
}

void songDropdown::whitenTints() {
    // Only the colours: the colour multiplier and fade duration stay as the scene set them.
    for (Color& tint : dropdown->tints) tint = {1, 1, 1, 1};
}

}  // namespace qv
