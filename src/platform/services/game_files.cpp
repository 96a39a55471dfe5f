#include "platform/services/game_files.hpp"

#include <system_error>

namespace qv {

std::filesystem::path gameFilesDirFor(const std::filesystem::path& executable) {
    std::filesystem::path bin = executable.parent_path();
    std::filesystem::path installed = (bin / ".." / "share" / "quorvane").lexically_normal();
    std::error_code error;
    if (std::filesystem::is_directory(installed, error)) return installed;
    return bin;
}

std::filesystem::path gameFilesDir() {
    // The kernel's link names the running binary itself, whichever name or symlink started
    // it; it is always there on Linux, the only desktop the game ships for.
    std::error_code error;
    std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return std::filesystem::current_path(error);
    return gameFilesDirFor(executable);
}

std::filesystem::path largeIconFile() {
    return gameFilesDir() / "icons" / "icon_large.png";
}

}  // namespace qv
