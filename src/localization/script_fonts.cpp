/*
 * Builds the packaged fonts and their presets from a table of twelve scripts and finds them by
 * exact name. A locale code leads through scriptFontForLocale to a ScriptFont, whose names
 * loadFontAsset and loadMaterialPreset then look up. Both return pointers into the one Library in
 * the engine's context, so callers share these objects.
 */
#include "localization/script_fonts.hpp"

#include <array>
#include <deque>

#include "platform/engine.hpp"

namespace qv {

namespace {

constexpr std::array<ScriptFont, 12> kScripts = {
    scriptFonts::japanese, scriptFonts::korean,   scriptFonts::arabic,  scriptFonts::devanagari,
    scriptFonts::bengali,  scriptFonts::gujarati, scriptFonts::kannada, scriptFonts::malayalam,
    scriptFonts::gurmukhi, scriptFonts::tamil,    scriptFonts::telugu,  scriptFonts::thai};

// A deque keeps its elements in place while push_back adds more, so pointers to them stay valid.
// Each script adds one font and three presets in the same pass, which ties font i to presets i * 3
// to i * 3 + 2: Korean, at index 1, owns presets 3, 4 and 5.
struct Library {
    std::deque<FontAsset> fonts;
    std::deque<MaterialPreset> presets;
    Library() {
        for (const ScriptFont& s : kScripts) {
            fonts.push_back({std::string(s.fontAsset), nullptr});
            std::string base(s.basePreset);
            presets.push_back({base, TextEffect::Plain});
            presets.push_back({base + " 1", TextEffect::Outline});
            presets.push_back({base + " 2", TextEffect::DropShadow});
        }
        // An asset starts with its base preset as its current material.
        for (std::size_t i = 0; i < fonts.size(); ++i) fonts[i].material = &presets[i * 3];
    }
};

Library& library(Engine& engine) {
    return engine.context().get<Library>();
}

}  // namespace

// Codes must match whole: "ur" gives the Arabic font, while "ur-PK" gives null.
const ScriptFont* scriptFontForLocale(std::string_view code) {
    static constexpr struct {
        std::string_view code;
        const ScriptFont* font;
    } kByLocale[] = {{"ja", &scriptFonts::japanese},   {"ko", &scriptFonts::korean},
                     {"ar", &scriptFonts::arabic},     {"ur", &scriptFonts::arabic},
                     {"hi", &scriptFonts::devanagari}, {"mr", &scriptFonts::devanagari},
                     {"bn", &scriptFonts::bengali},    {"gu", &scriptFonts::gujarati},
                     {"kn", &scriptFonts::kannada},    {"ml", &scriptFonts::malayalam},
                     {"pa", &scriptFonts::gurmukhi},   {"ta", &scriptFonts::tamil},
                     {"te", &scriptFonts::telugu},     {"th", &scriptFonts::thai}};
    for (const auto& e : kByLocale)
        if (e.code == code) return e.font;
    return nullptr;
}

bool readsRightToLeft(std::string_view code) {
    return code == "ar" || code == "ur";
}

FontAsset* loadFontAsset(Engine& engine, std::string_view name) {
    for (FontAsset& f : library(engine).fonts)
        if (f.name == name) return &f;
    return nullptr;
}

const MaterialPreset* loadMaterialPreset(Engine& engine, std::string_view name) {
    for (const MaterialPreset& p : library(engine).presets)
        if (p.name == name) return &p;
    return nullptr;
}

}  // namespace qv
