#include "platform/sdl/text/font_locator.hpp"

#include <fontconfig/fontconfig.h>

#include <array>
#include <cctype>
#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/services/log.hpp"

namespace qv::sdl {
namespace {

constexpr std::string_view kDefaultName = "Default";
constexpr std::string_view kSdfSuffix = " SDF";

// Tried in order for "Default": the game's look is a bold Noto Sans; the others keep text
// readable on a desktop that lacks Noto.
constexpr std::array<std::string_view, 3> kDefaultFamilies = {"Noto Sans", "Liberation Sans",
                                                              "DejaVu Sans"};

// The cast matters here and in the helpers below: a byte of a UTF-8 sequence is negative where
// char is signed, and the <cctype> functions are undefined for negative values other than EOF.
bool isUpper(char c) {
    return std::isupper(static_cast<unsigned char>(c)) != 0;
}
bool isLower(char c) {
    return std::islower(static_cast<unsigned char>(c)) != 0;
}
bool isDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// Family names compare as fontconfig compares them: case and blanks do not count.
bool sameFamily(std::string_view a, std::string_view b) {
    // Each name has its own cursor and skips its own blanks, so "Noto Sans" equals "notosans"
    // although the letters sit at different offsets.
    std::size_t i = 0, j = 0;
    while (true) {
        while (i < a.size() && a[i] == ' ') ++i;
        while (j < b.size() && b[j] == ' ') ++j;
        // Blanks were skipped just before, so trailing ones do not count; the names are equal only
        // if both ran out together.
        if (i == a.size() || j == b.size()) return i == a.size() && j == b.size();
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[j]))) {
            return false;
        }
        ++i;
        ++j;
    }
}

// Finds the members of a design family: with prefix "Noto Sans", "Noto Sans Arabic" passes because
// its first 9 characters match and a blank follows, while "Noto Sansation" fails on the character
// after the prefix.
bool startsWithFamily(std::string_view family, std::string_view prefix) {
    return family.size() >= prefix.size() && sameFamily(family.substr(0, prefix.size()), prefix) &&
           (family.size() == prefix.size() || family[prefix.size()] == ' ');
}

// Returns a copy because fontconfig keeps ownership of the string. An empty result means there is
// no name at this index, which reportedFamily() uses as its end mark.
std::string familyAt(FcPattern* pattern, int index) {
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, FC_FAMILY, index, &value) != FcResultMatch) return {};
    return reinterpret_cast<const char*>(value);
}

// The face's own spelling of `family` if it has that family among its names (a face lists
// several, e.g. "Noto Sans Tamil" and "Noto Sans Tamil ExtraCondensed").
std::optional<std::string> reportedFamily(FcPattern* pattern, std::string_view family) {
    // The loop has no bound of its own; it ends at the first index for which familyAt() has no
    // name.
    for (int i = 0;; ++i) {
        std::string name = familyAt(pattern, i);
        if (name.empty()) return std::nullopt;
        if (sameFamily(name, family)) return name;
    }
}

// A pattern without a file path is useless and gives nothing, but a missing face index just means
// the first face. The family filled in is the face's first name; match() replaces it with the one
// that was asked for.
std::optional<FontFile> fontFileOf(FcPattern* pattern) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(pattern, FC_FILE, 0, &file) != FcResultMatch) return std::nullopt;
    int index = 0;
    if (FcPatternGetInteger(pattern, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
    return FontFile{reinterpret_cast<const char*>(file), index, familyAt(pattern, 0)};
}

// A face that does not state the property counts as not scalable.
bool isScalable(FcPattern* pattern) {
    FcBool scalable = FcFalse;
    return FcPatternGetBool(pattern, FC_SCALABLE, 0, &scalable) == FcResultMatch && scalable;
}

// True where text[pos..] is a short lowercase tail ("jp" in "CJKjp"), which Noto uses for a
// region code after an acronym.
bool regionTailAt(std::string_view text, std::size_t pos) {
    std::size_t end = pos;
    while (end < text.size() && isLower(text[end])) ++end;
    // For "CJKjp" at position 3 the tail is 2 letters long and reaches the end, so it passes; for
    // "XMLParser" at position 4 "arser" has 5 letters and fails.
    return end > pos && end - pos <= 2 && end == text.size();
}

// Splits a CamelCase run into words: "NotoSansCJKjp" -> {Noto, Sans, CJK, jp}.
std::vector<std::string_view> camelWords(std::string_view text) {
    // The words are views into the caller's text, so that text has to outlive them.
    std::vector<std::string_view> words;
    std::size_t start = 0;
    // Each boundary closes the word before it. "NotoSansCJKjp" is cut at 4 (o to S), 8 (s to C)
    // and 11 (K to j). At 10 the K precedes a lowercase letter, but "jp" is a region tail, so
    // acronymEnd stays false and CJK is not split.
    for (std::size_t i = 1; i < text.size(); ++i) {
        const char prev = text[i - 1], c = text[i];
        const bool next = i + 1 < text.size();
        const bool wordStart = isUpper(c) && (isLower(prev) || isDigit(prev));
        // "XMLParser": the last capital of an acronym starts the next word, unless what follows
        // is a region tail ("CJKjp" keeps "CJK" whole).
        const bool acronymEnd = isUpper(prev) && isUpper(c) && next && isLower(text[i + 1]) &&
                                !regionTailAt(text, i + 1);
        // Two capitals are required before the tail, so an ordinary capitalised short word at the
        // end, such as the "No" in "SansNo", stays in one piece.
        const bool regionStart =
            isLower(c) && isUpper(prev) && i >= 2 && isUpper(text[i - 2]) && regionTailAt(text, i);
        if (wordStart || acronymEnd || regionStart) {
            words.push_back(text.substr(start, i - start));
            start = i;
        }
    }
    // No boundary follows the last word, so it is added here; empty text gives no words.
    if (start < text.size()) words.push_back(text.substr(start));
    return words;
}

// An empty word fails, so a caller may take true to mean at least one character passed.
bool allOf(std::string_view word, bool (*test)(char)) {
    for (char c : word) {
        if (!test(c)) return false;
    }
    return !word.empty();
}

// Takes the whole compound word, so parseAssetName() must join "Extra" and "Condensed" first. The
// comparison is exact and case-sensitive, and -1 means the word is not a width.
int widthFromWord(std::string_view word) {
    struct Entry {
        std::string_view name;
        int width;
    };
    static constexpr std::array<Entry, 8> kWidths = {{
        {"UltraCondensed", FC_WIDTH_ULTRACONDENSED},
        {"ExtraCondensed", FC_WIDTH_EXTRACONDENSED},
        {"Condensed", FC_WIDTH_CONDENSED},
        {"SemiCondensed", FC_WIDTH_SEMICONDENSED},
        {"SemiExpanded", FC_WIDTH_SEMIEXPANDED},
        {"Expanded", FC_WIDTH_EXPANDED},
        {"ExtraExpanded", FC_WIDTH_EXTRAEXPANDED},
        {"UltraExpanded", FC_WIDTH_ULTRAEXPANDED},
    }};
    for (const Entry& e : kWidths) {
        if (e.name == word) return e.width;
    }
    return -1;
}

// Same contract as widthFromWord(). FC_WEIGHT_THIN is 0, so callers have to test for >= 0; a test
// for > 0 would lose "Thin".
int weightFromWord(std::string_view word) {
    struct Entry {
        std::string_view name;
        int weight;
    };
    static constexpr std::array<Entry, 14> kWeights = {{
        {"Thin", FC_WEIGHT_THIN},
        {"ExtraLight", FC_WEIGHT_EXTRALIGHT},
        {"UltraLight", FC_WEIGHT_ULTRALIGHT},
        {"Light", FC_WEIGHT_LIGHT},
        {"SemiLight", FC_WEIGHT_SEMILIGHT},
        {"Book", FC_WEIGHT_BOOK},
        {"Regular", FC_WEIGHT_REGULAR},
        {"Medium", FC_WEIGHT_MEDIUM},
        {"SemiBold", FC_WEIGHT_SEMIBOLD},
        {"DemiBold", FC_WEIGHT_DEMIBOLD},
        {"Bold", FC_WEIGHT_BOLD},
        {"ExtraBold", FC_WEIGHT_EXTRABOLD},
        {"Black", FC_WEIGHT_BLACK},
        {"Heavy", FC_WEIGHT_HEAVY},
    }};
    for (const Entry& e : kWeights) {
        if (e.name == word) return e.weight;
    }
    return -1;
}

}  // namespace

std::string FontLocator::spaceFamilyName(std::string_view camelCase) {
    std::string spaced;
    std::string_view previous;
    for (std::string_view word : camelWords(camelCase)) {
        if (!spaced.empty()) spaced += ' ';
        // A lowercase word right after an acronym is taken as a region code and put in capitals,
        // so CJK followed by jp becomes "CJK JP", the form the family name needs to pass the check
        // in match().
        const bool regionCode =
            previous.size() >= 2 && allOf(previous, isUpper) && allOf(word, isLower);
        for (char c : word) {
            spaced +=
                regionCode ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        }
        previous = word;
    }
    return spaced;
}

FontRequest FontLocator::parseAssetName(std::string_view assetName) {
    if (assetName.ends_with(kSdfSuffix)) assetName.remove_suffix(kSdfSuffix.size());
    FontRequest request;
    if (assetName == kDefaultName) {
        request.family = std::string(kDefaultFamilies.front());
        request.weight = FC_WEIGHT_BOLD;
        return request;
    }
    // The last dash separates the style, so a family may contain dashes itself. Without a dash,
    // substr() takes the whole name and the request keeps its default weight and width.
    const std::size_t dash = assetName.rfind('-');
    const std::string_view family = assetName.substr(0, dash);
    // A family that already contains blanks is used as written; splitting it again could add
    // blanks of its own.
    request.family =
        family.find(' ') == std::string_view::npos ? spaceFamilyName(family) : std::string(family);
    if (dash == std::string_view::npos) return request;

    // "ExtraCondensedBold" reads as words; "Extra"/"Semi"/"Ultra"/"Demi" bind to the next word.
    const std::vector<std::string_view> words = camelWords(assetName.substr(dash + 1));
    // Holds a prefix until the next word arrives. "ExtraCondensedBold" gives Extra, Condensed,
    // Bold: "Extra" waits, "ExtraCondensed" sets the width to 63, then "Bold" alone sets the
    // weight to 200. A prefix with nothing after it is dropped.
    std::string pending;
    for (std::string_view word : words) {
        if (word == "Extra" || word == "Semi" || word == "Ultra" || word == "Demi") {
            pending = word;
            continue;
        }
        const std::string full = pending + std::string(word);
        pending.clear();
        // Words that are no width, weight or slant are ignored, so an unfamiliar style still
        // yields a usable request.
        if (const int width = widthFromWord(full); width >= 0) {
            request.width = width;
        } else if (const int weight = weightFromWord(full); weight >= 0) {
            request.weight = weight;
        } else if (full == "Italic" || full == "Oblique") {
            request.italic = true;
        }
    }
    return request;
}

FontLocator::FontLocator(Log& log, std::optional<std::filesystem::path> configFile,
                         std::filesystem::path keptAnswers)
    : log_(log), configFile_(std::move(configFile)) {
    if (configFile_) {
        config_ = loadConfig();
        ready_ = config_ != nullptr;
        return;
    }
    keptFile_ = std::move(keptAnswers);
    if (!keptFile_.empty()) {
        if (std::optional<KeptFontAnswers> kept = KeptFontAnswers::read(keptFile_)) {
            // Nothing they came from changed: the first labels need no fontconfig, which is
            // read (as after a rest) only if a look-up goes past these answers.
            kept_ = std::move(*kept);
            for (const auto& [name, face] : kept_.faces) byName_.emplace(name, face);
            default_ = kept_.defaultFace;
            defaultResolved_ = default_.has_value();
            resting_ = true;
            return;
        }
    }
    // A configuration of our own rather than fontconfig's global one, so it is released with
    // the locator instead of living until exit.
    auto load = [this] {
        config_ = loadConfig();
        ready_ = config_ != nullptr;
    };
#if defined(__EMSCRIPTEN__)
    load();  // a page has no threads
    if (!ready_) log_.error("fontconfig did not start; text will not be drawn");
#else
    loading_ = std::thread(load);
#endif
}

_FcConfig* FontLocator::loadConfig() {
    if (!configFile_) {
        FcConfig* config = FcInitLoadConfigAndFonts();
        if (config != nullptr && !keptFile_.empty()) {
            kept_.stamp = KeptFontAnswers::stampOf(config);
            stamped_ = true;
        }
        return config;
    }
    FcConfig* config = FcConfigCreate();
    const auto file = configFile_->string();
    if (config == nullptr ||
        !FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(file.c_str()), FcTrue) ||
        !FcConfigBuildFonts(config)) {
        log_.error("fontconfig could not load " + file + "; text will not be drawn");
        if (config != nullptr) FcConfigDestroy(config);
        return nullptr;
    }
    return config;
}

bool FontLocator::haveConfig() {
    ++lookups_;
    if (loading_.joinable()) {
        loading_.join();
        if (!ready_) log_.error("fontconfig did not start; text will not be drawn");
    }
    if (resting_) {
        resting_ = false;
        config_ = loadConfig();
        ready_ = config_ != nullptr;
        for (const std::string& name : addedFiles_) {
            if (ready_)
                FcConfigAppFontAddFile(config_, reinterpret_cast<const FcChar8*>(name.c_str()));
        }
    }
    return ready_;
}

void FontLocator::keepAnswers() {
    if (!keptChanged_ || !stamped_ || !addedFiles_.empty()) return;
    keptChanged_ = false;
    // A cache folder that cannot be written only means the next start reads fontconfig.
    kept_.write(keptFile_);
}

void FontLocator::rest() {
    if (loading_.joinable()) loading_.join();
    keepAnswers();
    if (resting_ || config_ == nullptr) return;
    FcConfigDestroy(config_);
    config_ = nullptr;
    resting_ = true;
#if defined(__GLIBC__)
    // Its patterns and font sets (about a megabyte) were small blocks, which glibc keeps as
    // free heap unless asked to give it back.
    malloc_trim(0);
#endif
}

FontLocator::~FontLocator() {
    if (loading_.joinable()) loading_.join();
    keepAnswers();
    if (config_ != nullptr) FcConfigDestroy(config_);
}

std::optional<FontFile> FontLocator::match(const FontRequest& request) {
    if (!haveConfig()) return std::nullopt;
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) return std::nullopt;
    FcPatternAddString(pattern, FC_FAMILY,
                       reinterpret_cast<const FcChar8*>(request.family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, request.weight);
    FcPatternAddInteger(pattern, FC_WIDTH, request.width);
    FcPatternAddInteger(pattern, FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(config_, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);

    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(config_, pattern, &result);
    FcPatternDestroy(pattern);
    if (found == nullptr) return std::nullopt;

    // fontconfig always answers with something; only a face that reports the family we asked
    // for counts (this also tells the JP and KR faces of one .ttc apart).
    std::optional<FontFile> file;
    const std::optional<std::string> family = reportedFamily(found, request.family);
    if (result == FcResultMatch && family && isScalable(found)) {
        file = fontFileOf(found);
        if (file) file->family = *family;
    }
    FcPatternDestroy(found);
    return file;
}

std::optional<FontFile> FontLocator::defaultFont() {
    if (defaultResolved_) return default_;
    defaultResolved_ = true;
    FontRequest request = parseAssetName(kDefaultName);
    for (std::string_view family : kDefaultFamilies) {
        request.family = std::string(family);
        default_ = match(request);
        if (default_) {
            if (family != kDefaultFamilies.front()) {
                log_.warning("font family '" + std::string(kDefaultFamilies.front()) +
                             "' not found; using '" + default_->family + "' as default");
            } else if (kept_.defaultFace != default_) {
                // Only the game's own default is kept: a stand-in says so at every start.
                kept_.defaultFace = default_;
                keptChanged_ = true;
            }
            return default_;
        }
    }
    if (ready_) {  // a fontconfig that did not start has said so already
        log_.error(
            "no default font found (tried Noto Sans, Liberation Sans, DejaVu Sans); "
            "text will not be drawn");
    }
    return default_;
}

std::optional<FontFile> FontLocator::locate(std::string_view assetName) {
    if (auto it = byName_.find(assetName); it != byName_.end()) return it->second;

    std::string_view base = assetName;
    if (base.ends_with(kSdfSuffix)) base.remove_suffix(kSdfSuffix.size());
    std::optional<FontFile> file;
    if (base == kDefaultName) {
        file = defaultFont();
    } else {
        const FontRequest request = parseAssetName(assetName);
        file = match(request);
        if (file) {
            // Found as asked; a name that falls back is not kept, so it is reported each run.
            auto [it, added] = kept_.faces.try_emplace(std::string(assetName), *file);
            if (added || it->second != *file) {
                it->second = *file;
                keptChanged_ = true;
            }
        } else {
            file = defaultFont();
            if (file) {
                log_.warning("font '" + std::string(assetName) + "' (family '" + request.family +
                             "') not found; using default font '" + file->family + "'");
            }
        }
    }
    byName_.emplace(std::string(assetName), file);
    return file;
}

bool FontLocator::addFontFile(const std::filesystem::path& file) {
    if (!haveConfig()) return false;
    const std::string name = file.string();
    if (!FcConfigAppFontAddFile(config_, reinterpret_cast<const FcChar8*>(name.c_str()))) {
        log_.warning("fontconfig could not read the font " + name);
        return false;
    }
    addedFiles_.push_back(name);
    return true;
}

std::optional<FontFile> FontLocator::locateCovering(std::u32string_view characters, bool bold) {
    if (characters.empty() || !haveConfig()) return std::nullopt;
    FcCharSet* wanted = FcCharSetCreate();
    if (wanted == nullptr) return std::nullopt;
    for (char32_t c : characters) FcCharSetAddChar(wanted, c);
    const int wantedCount = static_cast<int>(FcCharSetCount(wanted));

    const std::optional<FontFile> base = defaultFont();
    const std::string designFamily = base ? base->family : std::string("sans-serif");
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(designFamily.c_str()));
    FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(config_, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);

    FcResult result = FcResultNoMatch;
    FcFontSet* sorted = FcFontSort(config_, pattern, FcFalse, nullptr, &result);
    FcPatternDestroy(pattern);

    // Sorted best first. Take the first full cover from the default's design family (Noto Sans
    // Arabic before DejaVu's Arabic), else the first full cover, else the widest partial cover.
    FcPattern* sameDesign = nullptr;
    FcPattern* anyFull = nullptr;
    FcPattern* bestPartial = nullptr;
    int bestPartialCount = 0;
    for (int i = 0; sorted != nullptr && i < sorted->nfont && sameDesign == nullptr; ++i) {
        FcPattern* candidate = sorted->fonts[i];
        FcCharSet* has = nullptr;
        if (!isScalable(candidate) ||
            FcPatternGetCharSet(candidate, FC_CHARSET, 0, &has) != FcResultMatch) {
            continue;
        }
        const int covered = static_cast<int>(FcCharSetIntersectCount(has, wanted));
        if (covered == wantedCount) {
            if (anyFull == nullptr) anyFull = candidate;
            if (startsWithFamily(familyAt(candidate, 0), designFamily)) sameDesign = candidate;
        } else if (covered > bestPartialCount) {
            bestPartial = candidate;
            bestPartialCount = covered;
        }
    }
    FcPattern* chosen = sameDesign ? sameDesign : anyFull ? anyFull : bestPartial;
    std::optional<FontFile> file = chosen ? fontFileOf(chosen) : std::nullopt;
    if (sorted != nullptr) FcFontSetDestroy(sorted);
    FcCharSetDestroy(wanted);
    return file;
}

}  // namespace qv::sdl
