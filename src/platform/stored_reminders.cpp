/*
 * Stores channels and reminders as rows, and later passes the due rows to the presenter. Each path
 * writes the store first, then calls the after-write hook, then adds the trace event. A reminder
 * whose store write fails gets neither hook nor event.
 */
#include "platform/stored_reminders.hpp"

#include "platform/services/log.hpp"

namespace qv {

void traceReminder(Trace& trace, const NotificationService::Notification& n,
                   std::string_view channelId) {
    trace.event("reminder")
        .field("title", n.title)
        .field("body", n.body)
        .field("fire_time", n.fireTime)
        .field("channel", channelId);
}

void StoredReminders::registerChannel(const Channel& channel) {
    StoredReminder row;
    row.channel = channel.id;
    row.title = channel.name;
    row.body = channel.description;
    row.state = "registered";
    store_.putChannel(row);
    if (afterWrite_) afterWrite_();
    trace_.event("reminder_channel").field("id", channel.id).field("name", channel.name);
}

bool StoredReminders::schedule(const Notification& n, std::string_view channelId) {
    StoredReminder row;
    row.channel = channelId;
    row.title = n.title;
    row.body = n.body;
    row.largeIcon = n.largeIcon;
    row.smallIcon = n.smallIcon;
    // Kept as given, alpha included; a desktop notification shows no accent colour.
    row.colorRgba = std::uint32_t(n.color.r) << 24 | std::uint32_t(n.color.g) << 16 |
                    std::uint32_t(n.color.b) << 8 | n.color.a;
    row.fireTime = n.fireTime;
    row.fireUnixSeconds = n.fireUnixSeconds;
    // A refused row ends the call here, so the presenter is not told of a reminder that was never
    // kept.
    if (!store_.add(row)) return false;
    if (afterWrite_) afterWrite_();
    traceReminder(trace_, n, channelId);
    presenter_.reminderScheduled();
    return true;
}

int StoredReminders::showDue(std::int64_t unixSeconds) {
    int shown = 0;
    for (const StoredReminder& r : store_.due(unixSeconds)) {
        if (presenter_.show(r) == ReminderPresenter::Result::NoServer) {
            // One warning per object, however often showDue runs while reminders wait.
            if (!noServerLogged_) {
                noServerLogged_ = true;
                log_.warning(presenter_.waitingMessage(r));
            }
            // The rest of the due rows are not tried: they stay unmarked, and a later call finds
            // them again.
            return shown;
        }
        // Marked only after the presenter took it, so a NoServer answer leaves the row due. If
        // marking fails, the pass ends without counting this reminder.
        if (!store_.markShown(r.id)) return shown;
        if (afterWrite_) afterWrite_();
        ++shown;
        trace_.event("reminder_shown")
            .field("title", r.title)
            .field("body", r.body)
            .field("fire_time", r.fireTime)
            .field("channel", r.channel);
    }
    return shown;
}

}  // namespace qv
