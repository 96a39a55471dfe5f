#pragma once
#include <string_view>

#include "localization/localized_text_table.hpp"
#include "platform/behaviour.hpp"
#include "platform/services/localization_settings.hpp"

namespace qv {

class AudioSource;
class Dropdown;
class Engine;
class TextLabel;

// The song choice's list of the four songs: shows them in the selected locale and stores the
// chosen index under "song", which the game scene's music plays.
class songDropdown : public Behaviour {
  public:
    AudioSource* buttonClick = nullptr;
    // The chosen song's index, as last read or written here in this engine's run.
    static int& song(Engine& engine);
    Dropdown* dropdown = nullptr;
    // Keeps the click silent for the value changes the start routine itself makes.
    bool finishedStart = false;
    TextLabel* dropdownLabelText = nullptr;
    LocalizedTextTable localizedDropdownTexts;

    void start() override;

    void DropdownValueChanged(Dropdown& change);
    void populateLocalizedDropdownTexts();
    // Each returns false, with an error logged, when the song name table lacks a text.
    bool setLabelTextByLocale(const Locale& locale, std::string_view labelText);
    bool setOptionsTextByLocale(const Locale& locale);

  private:
    Routine startSequence();
    void whitenTints();
};

}  // namespace qv
