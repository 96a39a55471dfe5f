#include "platform/desktop/libnotify_presenter.hpp"

#include <dlfcn.h>
#include <libnotify/notify.h>

#include <filesystem>
#include <system_error>

#include "platform/services/game_files.hpp"

namespace qv {

// libnotify, with GLib's D-Bus and picture libraries behind it, is a few dozen shared
// libraries: the dynamic loader took milliseconds of every start for them. It is opened when
// the first reminder is due instead, and only the calls below are looked up in it.
struct LibnotifyPresenter::Library {
    void* handle = nullptr;
    decltype(&notify_init) init = nullptr;
    decltype(&notify_uninit) uninit = nullptr;
    decltype(&notify_notification_new) notificationNew = nullptr;
    decltype(&notify_notification_set_category) setCategory = nullptr;
    decltype(&notify_notification_set_hint) setHint = nullptr;
    decltype(&notify_notification_show) show = nullptr;
    decltype(&g_variant_new_string) variantNewString = nullptr;
    decltype(&g_error_free) errorFree = nullptr;
    decltype(&g_object_unref) objectUnref = nullptr;

    // False when the library or one of its calls is missing; the handle is then closed.
    bool open() {
        handle = dlopen("libnotify.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!handle) return false;
        const bool found = find(init, "notify_init") && find(uninit, "notify_uninit") &&
                           find(notificationNew, "notify_notification_new") &&
                           find(setCategory, "notify_notification_set_category") &&
                           find(setHint, "notify_notification_set_hint") &&
                           find(show, "notify_notification_show") &&
                           find(variantNewString, "g_variant_new_string") &&
                           find(errorFree, "g_error_free") && find(objectUnref, "g_object_unref");
        if (!found) {
            dlclose(handle);
            handle = nullptr;
        }
        return found;
    }
    template <typename F>
    bool find(F& call, const char* name) {
        call = reinterpret_cast<F>(dlsym(handle, name));
        return call != nullptr;
    }
};

LibnotifyPresenter::LibnotifyPresenter(std::string appName) : appName_(std::move(appName)) {}

LibnotifyPresenter::~LibnotifyPresenter() {
    if (initialized_) library_->uninit();
    // The library stays loaded: GLib's types registered by it cannot be unloaded.
}

ReminderPresenter::Result LibnotifyPresenter::show(const StoredReminder& reminder) {
    if (!library_) {
        library_ = std::make_unique<Library>();
        library_->open();
    }
    if (!initialized_ && library_->handle) initialized_ = library_->init(appName_.c_str());
    if (!initialized_) {
        lastError_ = "libnotify did not start";
        return Result::NoServer;
    }
    const Library& lib = *library_;
    // The large icon is a picture among the game's files, named as the reminder names it
    // ("icon_large"); without it the desktop's own games icon stands in.
    std::string icon = "applications-games";
    std::error_code error;
    if (!reminder.largeIcon.empty()) {
        std::filesystem::path file = gameFilesDir() / "icons" / (reminder.largeIcon + ".png");
        if (std::filesystem::is_regular_file(file, error)) icon = file.string();
    }
    NotifyNotification* n =
        lib.notificationNew(reminder.title.c_str(), reminder.body.c_str(), icon.c_str());
    lib.setCategory(n, "im.received");
    lib.setHint(n, "desktop-entry", lib.variantNewString("quorvane"));
    GError* failure = nullptr;
    const bool shown = lib.show(n, &failure);
    if (!shown) {
        lastError_ = failure ? failure->message : "the notification service did not answer";
        if (failure) lib.errorFree(failure);
    }
    lib.objectUnref(n);
    return shown ? Result::Shown : Result::NoServer;
}

}  // namespace qv
