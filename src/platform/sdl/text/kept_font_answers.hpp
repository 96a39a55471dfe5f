#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdl/text/font_file.hpp"

struct _FcConfig;

namespace qv::sdl {

// The faces fontconfig found in an earlier start, kept in the cache folder so the next start
// draws its first labels without reading fontconfig's setup (its configuration files and the
// caches of every font folder: about 5 ms of CPU, before the first frame). The answers hold
// only while nothing they came from has changed: every configuration file fontconfig read and
// the folder it is in, every font folder it knows, the faces' own files and the environment
// that steers it (FONTCONFIG_FILE, the language, ...). Any difference and the file is not used.
class KeptFontAnswers {
  public:
    // What fontconfig's setup was read from, as it is now: taken with the setup just loaded.
    struct Stamp {
        std::string environment;
        // Each file or folder with its size and modification time, or "-" where there is none.
        std::vector<std::pair<std::string, std::string>> paths;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp stampOf(_FcConfig* config);
    // The same paths looked at again now.
    static Stamp restamp(const Stamp& stamp);

    // The answers in `file` if every one of them still holds; empty otherwise (no file, another
    // setup, a face file that changed or went, a damaged line).
    static std::optional<KeptFontAnswers> read(const std::filesystem::path& file);
    // Written whole under another name and then renamed, so a reader sees the old file or the
    // new one. False when it cannot be written (the game goes on without it).
    bool write(const std::filesystem::path& file) const;

    Stamp stamp;
    // The default face, when fontconfig found the game's own default family.
    std::optional<FontFile> defaultFace;
    // Faces by the game's asset name, each found as asked (no fallbacks: those say so each run).
    std::map<std::string, FontFile, std::less<>> faces;
};

}  // namespace qv::sdl
