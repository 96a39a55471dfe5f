#include "app/reminder_listing.hpp"

#include <string>
#include <string_view>

#include "platform/services/data_paths.hpp"
#include "platform/services/log.hpp"
#include "platform/services/reminder_store.hpp"

namespace qv {

namespace {

// Keeps one reminder on one line with four fields whatever its texts hold.
std::string field(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
    return out;
}

}  // namespace

int listReminders(std::optional<std::filesystem::path> dataDir, std::FILE* out) {
    std::filesystem::path file = (dataDir ? *dataDir : defaultDataDir()) / "reminders.sqlite";
    std::error_code ec;
    // Listing never makes a data folder: no file, no reminders.
    if (!std::filesystem::exists(file, ec)) return 0;
    StderrLog log;
    auto store = ReminderStore::open(file, log);
    for (const StoredReminder& r : store->reminders()) {
        std::fprintf(out, "%s\t%s\t%s\t%s\n", field(r.fireTime).c_str(), field(r.state).c_str(),
                     field(r.title).c_str(), field(r.body).c_str());
    }
    return 0;
}

}  // namespace qv
