#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "localization/internationalization_font_controller.hpp"
#include "localization/localized_text_table.hpp"
#include "platform/behaviour.hpp"
#include "platform/device_services.hpp"
#include "platform/handle.hpp"
#include "platform/services/localization_settings.hpp"

namespace qv {

// Picks the locale from the device's interface language at every launch, makes it the
// localization settings' selected locale and publishes it in `locale`; on the first launch of
// an installation it also queues the two reminders ("firstTime" keeps it to once).
class NotificationAndLocalizationManager : public Behaviour {
  public:
    NotificationService::Channel defaultNotificationChannel;
    // The selected locale for the game's own code; empty until the first selection of the
    // engine's run.
    static Locale& locale(Engine& engine);
    // The two-letter code the system reported at the last selection.
    std::string language;
    LocalizedTextTable localizedNotificationTexts;
    int firstTime = 0;
    // Script-font controllers the scene keeps disabled until the locale is chosen (they read
    // `locale` when they start); they start in the frame of the choice, right after it.
    std::vector<Ref<InternationalizationFontController>> startAfterSelection;

    void start() override;

    Locale getSelectedLocaleBasedOnSystemLanguage();
    void populateLocalizedNotificationTexts();
    // The notification text table's entry for (the locale's code, the English text); a missing
    // entry is logged as an error and gives nothing.
    std::optional<std::string> fetchTitles(std::string_view title, const Locale& locale);
    std::optional<std::string> fetchText(std::string_view text, const Locale& locale);
    // Registers the channel and schedules both reminders in `locale`. False when it stopped
    // early (a text missing from the table, a reminder that could not be kept).
    bool queueNotifications(const Locale& locale);

  private:
    Routine startSequence();
    std::optional<std::string> fetch(std::string_view english, const Locale& locale);
    std::optional<NotificationService::Notification> reminder(std::string_view title,
                                                              std::string_view body, int days,
                                                              const Locale& locale);
};

}  // namespace qv
