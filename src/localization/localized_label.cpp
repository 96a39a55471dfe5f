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
    // Until a locale is chosen the label keeps its English text.
    if (settings.selectedLocale().empty()) return;
    if (TextLabel* label = gameObject().text()) label->text = settings.translate(key);
}

}  // namespace qv
