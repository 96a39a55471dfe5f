#include "platform/desktop/libnotify_presenter.hpp"

#include <libnotify/notify.h>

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
    // The game's icon is packaged under the name the reminder gives; desktops without it show
    // their own.
    NotifyNotification* n = notify_notification_new(reminder.title.c_str(), reminder.body.c_str(),
                                                    "applications-games");
    notify_notification_set_category(n, "im.received");
    notify_notification_set_hint(n, "desktop-entry", g_variant_new_string("quorvane"));
    GError* error = nullptr;
    const bool shown = notify_notification_show(n, &error);
    if (!shown) {
        lastError_ = error ? error->message : "the notification service did not answer";
        if (error) g_error_free(error);
    }
    g_object_unref(G_OBJECT(n));
    return shown ? Result::Shown : Result::NoServer;
}

}  // namespace qv
