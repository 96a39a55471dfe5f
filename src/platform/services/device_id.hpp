#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace qv {

class Log;

inline constexpr std::string_view kDeviceIdFileName = "device-id";
inline constexpr std::string_view kInstallSecretFileName = "install-secret";

// The public id of this install: 32 random hexadecimal digits made the first time a data folder
// is used and kept in it (`device-id`), so every recording names the install that played it.
// It signs nobody in (an install from before the install secret signed in with it, and proves
// it once to keep its player). Gives an empty id (and logs why) when the folder can be neither
// read nor written.
std::string deviceIdFor(const std::filesystem::path& dataDir, Log& log);

// Whether a text has the shape of such an id.
bool looksLikeDeviceId(std::string_view id);

// What signs this install in to the leaderboard service: 64 random hexadecimal digits (32
// bytes from the kernel's random source), made the first time and kept in the data folder as
// `install-secret`, readable by its owner only. It goes nowhere but the sign-in: never into a
// recording, the trace or the log.
struct InstallSecret {
    std::string secret;
    bool kept = false;  // in the data folder; else it lasts as long as the run
};
// The folder's secret, made and kept there when it has none (with `mayWrite`); else one for
// this run only.
InstallSecret installSecretFor(const std::filesystem::path& dataDir, bool mayWrite, Log& log);
// A secret for a run that keeps nothing.
std::string secretForThisRunOnly();
bool looksLikeInstallSecret(std::string_view secret);

}  // namespace qv
