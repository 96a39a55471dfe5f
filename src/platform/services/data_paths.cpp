/*
 * Works out the user's pictures, data and cache folders from environment variables, with fallbacks
 * under the home folder. Each public function has a short form that passes systemGetenv to a
 * second form taking the lookup, so the same rules run against any environment a caller supplies.
 * The code only builds paths: it neither creates a folder nor checks that one exists, and a
 * fallback path is relative when no home folder is known.
 */
#include "platform/services/data_paths.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace qv {
namespace {

constexpr const char* kFolderName = "quorvane";

// The XDG rules ignore a variable that is empty or not an absolute path.
std::optional<std::filesystem::path> xdgFolder(const EnvironmentLookup& getenv, const char* name) {
    const char* value = getenv(name);
    if (!value || !*value) return std::nullopt;
    std::filesystem::path folder(value);
    if (!folder.is_absolute()) return std::nullopt;
    return folder;
}

// An empty HOME counts as missing here, and paths built on it then start at the working directory.
std::filesystem::path home(const EnvironmentLookup& getenv) {
    const char* value = getenv("HOME");
    return value && *value ? std::filesystem::path(value) : std::filesystem::path(".");
}

// HOME, or the account's home folder when a launcher left HOME unset.
const char* systemGetenv(const char* name) {
    const char* value = std::getenv(name);
    if (value || std::string_view(name) != "HOME") return value;
    // Filled once, at the first lookup that finds HOME unset. The static string keeps the returned
    // pointer valid, while the record getpwuid hands out may be overwritten by a later call.
    static const std::string accountHome = [] {
        const passwd* account = getpwuid(getuid());
        return account && account->pw_dir ? std::string(account->pw_dir) : std::string();
    }();
    return accountHome.empty() ? nullptr : accountHome.c_str();
}

// XDG_PICTURES_DIR="$HOME/Pictures" from the user-dirs file, as xdg-user-dirs writes it.
std::optional<std::filesystem::path> picturesFromUserDirs(const EnvironmentLookup& getenv) {
    std::filesystem::path config =
        xdgFolder(getenv, "XDG_CONFIG_HOME").value_or(home(getenv) / ".config");
    std::ifstream in(config / "user-dirs.dirs");
    std::string line;
    const std::string key = "XDG_PICTURES_DIR=";
    while (std::getline(in, line)) {
        std::size_t start = line.find_first_not_of(" \t");
        // Comparing at the first non-blank character lets an indented entry match but passes over
        // one commented out with '#'.
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
        std::string value = line.substr(start + key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // With HOME at /home/ana, "$HOME/Pictures" loses its first 5 characters and becomes
        // "/home/ana/Pictures".
        if (value.rfind("$HOME", 0) == 0) value = home(getenv).string() + value.substr(5);
        std::filesystem::path folder(value);
        // A value that is still relative is skipped and the search goes on, so the first absolute
        // entry wins.
        if (folder.is_absolute()) return folder;
    }
    return std::nullopt;
}

}  // namespace

std::filesystem::path picturesDir() {
    return picturesDir(systemGetenv);
}

std::filesystem::path picturesDir(const EnvironmentLookup& getenv) {
    if (auto folder = xdgFolder(getenv, "XDG_PICTURES_DIR")) return *folder;
    if (auto folder = picturesFromUserDirs(getenv)) return *folder;
    return home(getenv) / "Pictures";
}

std::filesystem::path defaultDataDir() {
    return defaultDataDir(systemGetenv);
}

std::filesystem::path defaultDataDir(const EnvironmentLookup& getenv) {
    if (auto folder = xdgFolder(getenv, "XDG_DATA_HOME")) return *folder / kFolderName;
    return home(getenv) / ".local" / "share" / kFolderName;
}

std::filesystem::path cacheDir(std::optional<std::filesystem::path> dataDirOverride) {
    return cacheDir(std::move(dataDirOverride), systemGetenv);
}

std::filesystem::path cacheDir(std::optional<std::filesystem::path> dataDirOverride,
                               const EnvironmentLookup& getenv) {
    if (dataDirOverride) return *dataDirOverride / "cache";
    if (auto folder = xdgFolder(getenv, "XDG_CACHE_HOME")) return *folder / kFolderName;
    return home(getenv) / ".cache" / kFolderName;
}

}  // namespace qv
