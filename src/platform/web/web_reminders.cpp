/*
 * Hands a due reminder to the page's script and turns its numeric answer into a result. Only 1
 * counts as shown; any other number is kept in lastRefusal_, from which waitingMessage words the
 * reason.
 */
#include "platform/web/web_reminders.hpp"

#include <emscripten.h>

namespace qv::web {
namespace {

// What the page's showReminder answers (src/app/web/loader.js).
constexpr int kShown = 1;
constexpr int kNotAllowedYet = 0;
constexpr int kRefused = -1;
constexpr int kNoNotifications = -2;
constexpr int kOnlyFromServiceWorker = -3;

}  // namespace

ReminderPresenter::Result WebReminderPresenter::show(const StoredReminder& reminder) {
    // The game's own icon stands for its large icon ("icon_large"), as on the home screen.
    const char* icon = reminder.largeIcon.empty() ? "" : "icon-192.png";
    // The script cannot see the C++ constants, so its literal -2 must stay equal to
    // kNoNotifications.
    int answer = EM_ASM_INT(
        {
            if (!Module.showReminder) return -2;
            return Module.showReminder(UTF8ToString($0), UTF8ToString($1), UTF8ToString($2));
        },
        reminder.title.c_str(), reminder.body.c_str(), icon);
    if (answer == kShown) return Result::Shown;
    lastRefusal_ = answer;
    // Every refusal gives this same result, so the reason survives only in lastRefusal_, which a
    // later success does not reset.
    return Result::NoServer;
}

void WebReminderPresenter::reminderScheduled() {
    EM_ASM({
        if (Module.askForNotifications) Module.askForNotifications();
    });
}

// Before any refusal lastRefusal_ is 0, which reads as not allowed yet.
std::string WebReminderPresenter::waitingMessage(const StoredReminder& reminder) const {
    std::string why;
    switch (lastRefusal_) {
        case kNotAllowedYet:
            why = "notifications are not allowed for this page yet";
            break;
        case kRefused:
            why = "notifications are blocked for this page";
            break;
        case kOnlyFromServiceWorker:
            why =
                "this browser shows notifications only from the game's service worker, which is "
                "not running yet";
            break;
        case kNoNotifications:
        // An answer without a constant, such as 2, gets this wording too.
        default:
            why = "this browser has no notifications";
            break;
    }
    return why + "; the reminder \"" + reminder.title + "\" waits for a later visit";
}

}  // namespace qv::web
