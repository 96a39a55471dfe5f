#include "platform/desktop/libnotify_presenter.hpp"

#include <libnotify/notify.h>

#include <filesystem>
#include <system_error>

#include "platform/services/game_files.hpp"

namespace qv {

LibnotifyPresenter::LibnotifyPresenter(std::string appName) : appName_(std::move(appName)) {}

LibnotifyPresenter::~LibnotifyPresenter() {
    if (initialized_) notify_uninit();
}

ReminderPresenter::Result LibnotifyPresenter::show(const StoredReminder& reminder) {
    if (!initialized_) initialized_ = notify_init(appName_.c_str());
    if (!initialized_) {
        lastError_ = "libnotify did not start";
        return Result::NoServer;
    }
    // The large icon is a picture among the game's files, named as the reminder names it
    // ("icon_large"); without it the desktop's own games icon stands in.
    std::string icon = "applications-games";
    std::error_code error;
    if (!reminder.largeIcon.empty()) {
        std::filesystem::path file = gameFilesDir() / "icons" / (reminder.largeIcon + ".png");
        if (std::filesystem::is_regular_file(file, error)) icon = file.string();
    }
    NotifyNotification* n =
        notify_notification_new(reminder.title.c_str(), reminder.body.c_str(), icon.c_str());
    notify_notification_set_category(n, "im.received");
    notify_notification_set_hint(n, "desktop-entry", g_variant_new_string("quorvane"));
    GError* failure = nullptr;
    const bool shown = notify_notification_show(n, &failure);
    if (!shown) {
        lastError_ = failure ? failure->message : "the notification service did not answer";
        if (failure) g_error_free(failure);
    }
    g_object_unref(G_OBJECT(n));
    return shown ? Result::Shown : Result::NoServer;
}

}  // namespace qv
