#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/sqlite_database.hpp"

namespace qv {

class Log;

// One row of the reminders table: a scheduled reminder, or (kind "channel") a registered
// notification channel, whose name and description sit in the title and body columns.
struct StoredReminder {
    std::int64_t id = 0;
    std::string kind = "reminder";
    std::string channel;
    std::string title, body, largeIcon, smallIcon;
    std::uint32_t colorRgba = 0;  // 0xRRGGBBAA
    std::string fireTime;         // ISO 8601 with the UTC offset
    std::int64_t fireUnixSeconds = 0;
    std::string state = "scheduled";  // "scheduled" or "shown"
};

// The reminders a desktop keeps for itself, since it has no notifications that fire while the
// game is closed: one SQLite table in the data folder, written durably like the preferences.
class ReminderStore {
  public:
    // Without a file the table lives in memory for the session.
    static std::unique_ptr<ReminderStore> open(std::optional<std::filesystem::path> file, Log& log);

    // Registers the channel, replacing an earlier registration of the same id.
    bool putChannel(const StoredReminder& channel);
    bool add(const StoredReminder& reminder);
    bool markShown(std::int64_t id);
    // Reminders in the order they were scheduled (channels left out).
    std::vector<StoredReminder> reminders();
    std::vector<StoredReminder> channels();
    // Scheduled reminders whose fire time is not after `unixSeconds`.
    std::vector<StoredReminder> due(std::int64_t unixSeconds);

  private:
    ReminderStore(SqliteDatabase database, Log& log);
    std::vector<StoredReminder> select(SqliteStatement& statement, std::int64_t* bound);

    SqliteDatabase database_;
    Log& log_;
    SqliteStatement insert_, deleteChannel_, markShown_, selectReminders_, selectChannels_,
        selectDue_;
};

}  // namespace qv
