#pragma once
#include <filesystem>

namespace qv {

// Where the files that come with the game (compiled translations, the large icon) are read
// from. An installed game keeps them in <prefix>/share/quorvane beside <prefix>/bin, so the
// folder follows the binary to any prefix: an unpacked package, /usr, /usr/local or a home
// folder. A game run from its build folder finds no such folder and reads the build folder
// itself, where the build writes the same files.
std::filesystem::path gameFilesDir();
// The same rule for a binary at `executable`.
std::filesystem::path gameFilesDirFor(const std::filesystem::path& executable);

// The picture a reminder shows as its large icon ("icon_large"): the game's own icon.
std::filesystem::path largeIconFile();

}  // namespace qv
