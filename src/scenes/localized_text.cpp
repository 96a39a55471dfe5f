/*
 * Attaches translation and font behaviours to text objects. A non-null manager from
 * addLocalizationIfFirst means the locale is still open, and passing it on makes each label's font
 * switch wait; null leaves the font behaviour enabled from the start.
 */
#include "scenes/localized_text.hpp"

#include "localization/internationalization_font_controller.hpp"
#include "localization/localized_label.hpp"
#include "localization/notification_and_localization_manager.hpp"
#include "platform/game_object.hpp"
#include "platform/scene.hpp"

namespace qv {

NotificationAndLocalizationManager* addLocalizationIfFirst(Scene& s) {
    if (!NotificationAndLocalizationManager::locale(s.engine()).empty()) return nullptr;
    return &s.createObject("NotificationAndLocalizationManager")
                .addBehaviour<NotificationAndLocalizationManager>();
}

void addScriptFont(GameObject& o, NotificationAndLocalizationManager* manager) {
    auto& fonts = o.addBehaviour<InternationalizationFontController>();
    if (!manager) return;
    // Disabled before it is queued, so the controller does not pick a font while the locale is
    // still unset.
    fonts.setEnabled(false);
    manager->startAfterSelection.emplace_back(o.handle(), &fonts);
}

TextLabel& addLocalizedText(GameObject& o, std::string_view key, float fontSize, Color color,
                            NotificationAndLocalizationManager* manager) {
    TextLabel& label = o.addText(key, fontSize, color);
    o.addBehaviour<LocalizedLabel>().key = key;
    addScriptFont(o, manager);
    return label;
}

}  // namespace qv
