#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace qv {

class Log;

inline constexpr std::string_view kDeviceIdFileName = "device-id";

// The custom id of this install: 32 random hexadecimal digits made the first time a data folder
// is used and kept in it (`device-id`), so every recording names the install that played it and
// the online leaderboard signs the same install in with the same id on every launch. Gives an
// empty id (and logs why) when the folder can be neither read nor written.
std::string deviceIdFor(const std::filesystem::path& dataDir, Log& log);

// Whether a text has the shape of such an id.
bool looksLikeDeviceId(std::string_view id);

}  // namespace qv
