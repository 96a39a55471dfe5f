#pragma once
#include <cstdio>
#include <filesystem>
#include <optional>

namespace qv {

// `quorvane --reminders`: one line per scheduled reminder of the data folder, oldest first:
// fire time (ISO 8601 with the UTC offset), state ("scheduled" or "shown"), title and body,
// separated by tabs. Returns the exit status.
int listReminders(std::optional<std::filesystem::path> dataDir, std::FILE* out);

}  // namespace qv
