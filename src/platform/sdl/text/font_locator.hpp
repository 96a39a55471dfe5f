#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/sdl/text/font_file.hpp"
#include "platform/sdl/text/kept_font_answers.hpp"

struct _FcConfig;

namespace qv {
class Log;
}

namespace qv::sdl {

// What an asset name such as "NotoSansDevanagari-ExtraCondensedBold SDF" asks fontconfig for.
struct FontRequest {
    std::string family;  // "Noto Sans Devanagari"
    int weight = 80;     // fontconfig weight (80 regular, 200 bold)
    int width = 100;     // fontconfig width (100 normal, 63 extra-condensed)
    bool italic = false;
    bool bold() const { return weight >= 180; }  // semi-bold and heavier
    bool operator==(const FontRequest&) const = default;
};

// Maps the game's font asset names to font files through fontconfig. Answers are cached, so a
// name that cannot be found is reported once however often it is asked for.
class FontLocator {
  public:
    // With a fontconfig file, only the fonts that file names are used (a game may ship its
    // own fonts); otherwise the system's fontconfig setup, read on a thread of its own (its
    // configuration files and font caches take milliseconds) until the first look-up needs it.
    // With the system's setup, `keptAnswers` is where the faces found are kept for the next
    // start (see KeptFontAnswers): when it holds for this setup, the locator starts at rest
    // with those answers, and fontconfig is read only for a look-up they do not answer.
    explicit FontLocator(Log& log, std::optional<std::filesystem::path> configFile = {},
                         std::filesystem::path keptAnswers = {});
    ~FontLocator();
    FontLocator(const FontLocator&) = delete;
    FontLocator& operator=(const FontLocator&) = delete;

    // The face for an asset name, or the default face when fontconfig has no such family.
    // Empty only when not even the default font exists.
    std::optional<FontFile> locate(std::string_view assetName);

    // The face used for "Default" labels and for names that cannot be found.
    std::optional<FontFile> defaultFont();

    // A face that has glyphs for every given character, preferring the default font's design
    // family (so Arabic in a Latin label gets Noto Sans Arabic rather than some other design).
    // Falls back to the face covering most of them; empty when no face covers any.
    std::optional<FontFile> locateCovering(std::u32string_view characters, bool bold);

    // Adds a font file that came after the start (a page fetches the full face of a script
    // when a text needs it); false when fontconfig cannot read it. Faces found before stay.
    bool addFontFile(const std::filesystem::path& file);

    // Lets fontconfig's setup go: its caches of every font folder stay mapped (3 MB resident)
    // as long as it lives, though the faces a scene shows are found in its first frames and
    // every answer is kept here. A look-up that needs fontconfig again reads it again then
    // (a few milliseconds), with the font files added since the start.
    void rest();
    bool resting() const { return resting_; }
    // How many times fontconfig was asked; the text renderer rests it when this stays still.
    std::uint64_t lookups() const { return lookups_; }

    // Splits "Family-Style" (with any " SDF" suffix) into what to ask fontconfig for.
    static FontRequest parseAssetName(std::string_view assetName);
    // "NotoSansCJKjp" -> "Noto Sans CJK JP".
    static std::string spaceFamilyName(std::string_view camelCase);

  private:
    std::optional<FontFile> match(const FontRequest& request);
    // Waits for the system's setup, if it is still being read, or reads it again after a
    // rest. False when there is none.
    bool haveConfig();
    _FcConfig* loadConfig();
    // The answers found since the kept ones were read go to the kept file (at rest and at the
    // end), so the next start has them.
    void keepAnswers();

    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };

    Log& log_;
    std::optional<std::filesystem::path> configFile_;
    std::vector<std::string> addedFiles_;
    _FcConfig* config_ = nullptr;
    bool ready_ = false;
    bool resting_ = false;
    std::uint64_t lookups_ = 0;
    std::thread loading_;
    bool defaultResolved_ = false;
    std::optional<FontFile> default_;
    std::unordered_map<std::string, std::optional<FontFile>, NameHash, std::equal_to<>> byName_;
    std::filesystem::path keptFile_;
    // What the kept file will hold: its stamp is taken each time fontconfig's setup is read.
    KeptFontAnswers kept_;
    bool stamped_ = false;
    bool keptChanged_ = false;
};

}  // namespace qv::sdl
