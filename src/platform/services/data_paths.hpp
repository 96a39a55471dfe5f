#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

namespace qv {

inline constexpr std::string_view kPrefsFileName = "prefs.sqlite";
inline constexpr std::string_view kAnalyticsFileName = "analytics.sqlite";
inline constexpr std::string_view kRemindersFileName = "reminders.sqlite";
// Recordings, below the data folder's `replays`: the whole last run, and the last game alone
// (the one being played while it runs).
inline constexpr std::string_view kReplaysFolderName = "replays";
inline constexpr std::string_view kRunRecordingFileName = "last.qvreplay";
inline constexpr std::string_view kGameRecordingFileName = "last-game.qvreplay";

using EnvironmentLookup = std::function<const char*(const char*)>;

// $XDG_DATA_HOME/quorvane, else ~/.local/share/quorvane: the folder SDL_GetPrefPath("",
// "quorvane") gives on Linux, so a front-end that asks SDL lands in the same place.
std::filesystem::path defaultDataDir();
std::filesystem::path defaultDataDir(const EnvironmentLookup& getenv);

// <dataDir>/cache when the data folder was given on the command line (so a test run keeps
// everything in one place), else $XDG_CACHE_HOME/quorvane, else ~/.cache/quorvane.
std::filesystem::path cacheDir(std::optional<std::filesystem::path> dataDirOverride);
std::filesystem::path cacheDir(std::optional<std::filesystem::path> dataDirOverride,
                               const EnvironmentLookup& getenv);

// The user's pictures folder: XDG_PICTURES_DIR from the environment, else from the user-dirs
// file ($XDG_CONFIG_HOME/user-dirs.dirs, else ~/.config/user-dirs.dirs, with $HOME expanded),
// else ~/Pictures.
std::filesystem::path picturesDir();
std::filesystem::path picturesDir(const EnvironmentLookup& getenv);

}  // namespace qv
