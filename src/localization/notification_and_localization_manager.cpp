/*
 * Chooses the game's language from the system's, starts the font controllers that wait for that
 * choice, and queues two reminders on a first launch. A coroutine runs the steps: it fills the
 * text table, waits for the localization settings, stores the locale in the engine's context and
 * then starts the controllers. The reminders come last, as their words depend on the locale. The
 * "firstTime" preference is set once both are scheduled, so later launches skip them.
 */
#include "localization/notification_and_localization_manager.hpp"

#include "gamecore/preference_keys.hpp"
#include "localization/available_locales.hpp"
#include "localization/notification_texts.hpp"
#include "platform/engine.hpp"
#include "platform/game_object.hpp"
#include "platform/localization_ready.hpp"
#include "platform/services/device_facts.hpp"
#include "platform/services/local_time.hpp"
#include "platform/services/log.hpp"
#include "platform/services/preference_store.hpp"

namespace qv {

namespace {
// A type of its own, because the engine's context looks values up by type.
struct SelectedLocale {
    Locale locale;
};
// The rating reminder comes back after 15 days, the loot reminder after 22.
constexpr int rateReminderDays = 15, lootReminderDays = 22;
// Orange; the alpha of 0 is the game's own value and is kept (platforms read only the colour).
constexpr NotificationService::Color8 accent{255, 165, 0, 0};
}  // namespace

Locale& NotificationAndLocalizationManager::locale(Engine& engine) {
    return engine.context().get<SelectedLocale>().locale;
}

void NotificationAndLocalizationManager::start() {
    startRoutine(startSequence());
}

Routine NotificationAndLocalizationManager::startSequence() {
    populateLocalizedNotificationTexts();
    PreferenceStore& prefs = *engine().services().prefs;
    firstTime = prefs.getInt(prefs::firstTime, 0);

    co_await localizationReady(engine());

    // A reference to the shared slot, not a copy: the controllers started below read the locale
    // from that slot, so it has to be filled before their start runs.
    Locale& selected = locale(engine());
    selected = getSelectedLocaleBasedOnSystemLanguage();
    engine().services().localization->setSelectedLocale(selected);
    engine().trace().event("locale").field("system", language).field("selected", selected.code);
    for (const Ref<InternationalizationFontController>& c : startAfterSelection) {
        // Passes over a controller that is gone or has already started. The mark is set before
        // enabling and starting, so that the controller no longer counts as waiting when those
        // run.
        if (!c || c->started()) continue;
        c->markStarted();
        c->setEnabled(true);
        c->start();
    }

    if (firstTime == 0) {
        // A queue that stopped early leaves "firstTime" at 0, so the next launch tries again.
        if (!queueNotifications(selected)) co_return;
        prefs.setInt(prefs::firstTime, 1);
    }
}

Locale NotificationAndLocalizationManager::getSelectedLocaleBasedOnSystemLanguage() {
    LocalizationSettings& settings = *engine().services().localization;
    language = engine().services().device->language;
    const auto& list = settings.availableLocales();
    // The index counts in localeCodes, so the settings must list their locales in the same order:
    // "hi" gives 6, and a code that is not offered, such as "nl", gives 2, English. A list too
    // short for the index yields an empty locale.
    int index = localeIndexForSystemCode(language);
    if (index < 0 || index >= int(list.size())) return {};
    return list[std::size_t(index)];
}

void NotificationAndLocalizationManager::populateLocalizedNotificationTexts() {
    localizedNotificationTexts.fill(notificationTextRows());
}

// A missing translation is logged and gives nothing; the English text does not stand in for it.
std::optional<std::string> NotificationAndLocalizationManager::fetch(std::string_view english,
                                                                     const Locale& l) {
    if (auto found = localizedNotificationTexts.find(l.identifierCode(), english))
        return std::string(*found);
    engine().log().error("the notification texts have no \"" + l.identifierCode() +
                         "\" entry for \"" + std::string(english) + "\"");
    return std::nullopt;
}

std::optional<std::string> NotificationAndLocalizationManager::fetchTitles(std::string_view title,
                                                                           const Locale& l) {
    return fetch(title, l);
}

std::optional<std::string> NotificationAndLocalizationManager::fetchText(std::string_view text,
                                                                         const Locale& l) {
    return fetch(text, l);
}

// Stops at the first missing text, so a reminder has both its title and its body in the locale's
// language or is not made at all.
std::optional<NotificationService::Notification> NotificationAndLocalizationManager::reminder(
    std::string_view title, std::string_view body, int days, const Locale& l) {
    NotificationService::Notification n;
    auto t = fetchTitles(title, l);
    if (!t) return std::nullopt;
    auto b = fetchText(body, l);
    if (!b) return std::nullopt;
    n.title = std::move(*t);
    n.body = std::move(*b);
    n.color = accent;
    n.largeIcon = "icon_large";
    // Calendar days in the local time zone: the reminder comes at the same time of day.
    LocalMoment fire = addLocalCalendarDays(engine().services().clock->unixSecondsNow(), days);
    // Both fields come from one moment and so agree. If the clocks go forward an hour within the
    // 15 days, it lies 1,292,400 seconds ahead, not 1,296,000.
    n.fireTime = fire.iso8601;
    n.fireUnixSeconds = fire.unixSeconds;
    return n;
}

// True when both reminders were accepted, which is what lets the caller set "firstTime". The
// channel is registered first because both reminders are scheduled on its id.
bool NotificationAndLocalizationManager::queueNotifications(const Locale& l) {
    NotificationService& notifications = *engine().services().notifications;
    defaultNotificationChannel = {};
    defaultNotificationChannel.id = "default_channel";
    defaultNotificationChannel.name = "Default Channel";
    defaultNotificationChannel.description = "For Generic Notifications";
    defaultNotificationChannel.importance = 3;
    defaultNotificationChannel.lockScreenVisibility = 0;
    notifications.registerChannel(defaultNotificationChannel);

    // Both records are complete before the first is sent.
    auto rate = reminder(reminderTexts::rateTitle, reminderTexts::rateBody, rateReminderDays, l);
    if (!rate) return false;
    auto loot = reminder(reminderTexts::lootTitle, reminderTexts::lootBody, lootReminderDays, l);
    if (!loot) return false;
    if (!notifications.schedule(*rate, defaultNotificationChannel.id)) return false;
    return notifications.schedule(*loot, defaultNotificationChannel.id);
}

}  // namespace qv
