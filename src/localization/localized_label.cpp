#include "localization/localized_label.hpp"

#include "platform/engine.hpp"
#include "platform/game_object.hpp"
#include "platform/localization_ready.hpp"
#include "platform/text_label.hpp"

namespace qv {

void LocalizedLabel::start() {
    startRoutine(startSequence());
}

Routine LocalizedLabel::startSequence() {
    // Hidden while the texts load (the first frames of a launch), so the English text does not
    // flash up before the translation.
    TextLabel* label = gameObject().text();
    LocalizationSettings& settings = *engine().services().localization;
    if (label && label->enabled() && !settings.initialized(engine().frame())) {
        label->setEnabled(false);
        hiddenWhileLoading_ = true;
    }
    co_await localizationReady(engine());
    ready_ = true;
    apply();
}

void LocalizedLabel::update() {
    if (ready_ && shownGeneration_ != engine().services().localization->selectionGeneration())
        apply();
}

void LocalizedLabel::apply() {
    LocalizationSettings& settings = *engine().services().localization;
    shownGeneration_ = settings.selectionGeneration();
    TextLabel* label = gameObject().text();
    if (!label) return;
    if (hiddenWhileLoading_) label->setEnabled(true);
    hiddenWhileLoading_ = false;
    // Until a locale is chosen the label keeps its English text.
    if (!settings.selectedLocale().empty()) label->text = settings.translate(key);
}

}  // namespace qv
