#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace qv {

// Moves a damaged database out of the way without losing it: "prefs.sqlite" becomes
// "prefs.sqlite.corrupt-20261223T023000" (then "-2", "-3", ... if that is taken), and its
// -wal, -shm and -journal companions move along under the new name so they stay a pair.
// Gives the new name, or nothing with `error` filled in when the rename failed.
std::optional<std::filesystem::path> moveFileAside(const std::filesystem::path& file,
                                                   std::int64_t unixSeconds, std::string& error);

}  // namespace qv
