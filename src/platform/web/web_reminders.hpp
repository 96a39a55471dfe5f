#pragma once
#include <string>

#include "platform/stored_reminders.hpp"

namespace qv::web {

// Shows a due reminder as a browser notification (the Notifications API): through the game's
// service worker when one is running (phones show notifications only from there), else from
// the page. The player is asked for leave at their next tap or key after the game first
// schedules reminders, never at page load (browsers refuse to ask without a gesture). Until
// leave is given, or where it was refused or the browser has no notifications, a reminder
// stays scheduled for a later visit.
class WebReminderPresenter : public ReminderPresenter {
  public:
    Result show(const StoredReminder& reminder) override;
    void reminderScheduled() override;
    std::string waitingMessage(const StoredReminder& reminder) const override;

  private:
    // What the page answered for the last reminder it did not show.
    int lastRefusal_ = 0;
};

}  // namespace qv::web
