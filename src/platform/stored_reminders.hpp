#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/device_services.hpp"
#include "platform/services/reminder_store.hpp"
#include "platform/trace.hpp"

namespace qv {

class Log;

// Puts a reminder being scheduled into the trace as a `reminder` event.
void traceReminder(Trace& trace, const NotificationService::Notification& n,
                   std::string_view channelId);

// Shows one due reminder to the player.
class ReminderPresenter {
  public:
    enum class Result { Shown, NoServer };
    virtual ~ReminderPresenter() = default;
    // NoServer: nothing can show it now (no notification server, notifications not allowed);
    // the reminder stays scheduled.
    virtual Result show(const StoredReminder& reminder) = 0;
    // A reminder was just scheduled: a presenter that needs the player's leave to show
    // notifications asks for it from here on.
    virtual void reminderScheduled() {}
    // The one line logged when `show` gave NoServer.
    virtual std::string waitingMessage(const StoredReminder& reminder) const {
        return "no desktop notification service is running; the reminder \"" + reminder.title +
               "\" waits for a later launch";
    }
};

// Headless: a due reminder is "shown" by its trace line only.
class TraceOnlyPresenter : public ReminderPresenter {
  public:
    Result show(const StoredReminder&) override { return Result::Shown; }
};

// The scheduled reminders of a desktop, kept in a ReminderStore and shown by a presenter once
// their fire time has come: at the next launch, or while the game runs. Each is shown once;
// with no notification server it stays scheduled for a later launch.
class StoredReminders : public NotificationService {
  public:
    StoredReminders(ReminderStore& store, ReminderPresenter& presenter, Trace& trace, Log& log)
        : store_(store), presenter_(presenter), trace_(trace), log_(log) {}

    // Called after each write of the store, e.g. to copy the file somewhere safer.
    void setAfterWrite(void (*after)()) { afterWrite_ = after; }

    void registerChannel(const Channel& channel) override;
    bool schedule(const Notification& n, std::string_view channelId) override;

    // Shows the reminders due at `unixSeconds`, oldest first; returns how many were shown.
    int showDue(std::int64_t unixSeconds);

  private:
    ReminderStore& store_;
    ReminderPresenter& presenter_;
    Trace& trace_;
    Log& log_;
    void (*afterWrite_)() = nullptr;
    bool noServerLogged_ = false;
};

}  // namespace qv
