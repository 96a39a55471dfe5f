#pragma once
#include <string>
#include <string_view>

#include "platform/text_label.hpp"

namespace qv {

// A material preset: one look of a font asset, by its packaged name.
struct MaterialPreset {
    std::string name;
    TextEffect effect = TextEffect::Plain;
};

// A packaged font asset. One object per asset for an engine's whole run, so every label of a
// script shares it; a label takes the asset's current material when the asset is assigned to
// it. (The engine keeps it: the current material changes as labels start.)
struct FontAsset {
    std::string name;
    const MaterialPreset* material = nullptr;
};

// The font of one script and the folder-qualified name of its base preset; presets 1 and 2 are
// named like the base followed by a space and the digit.
struct ScriptFont {
    std::string_view fontAsset;
    std::string_view basePreset;
};

namespace scriptFonts {
inline constexpr ScriptFont japanese{"NotoSansCJKjp-Bold SDF",
                                     "NotoJap-MaterialPresets/NotoSansCJKjp-Bold SDF"};
// The Korean asset and presets are packaged without the SDF suffix.
inline constexpr ScriptFont korean{"NotoSansCJKkr-Bold",
                                   "NotoKKR-MaterialPresets/NotoSansCJKkr-Bold"};
inline constexpr ScriptFont arabic{"NotoNaskhArabic-Bold SDF",
                                   "NotoNaskh-MaterialPresets/NotoNaskhArabic-Bold SDF"};
inline constexpr ScriptFont devanagari{
    "NotoSansDevanagari-ExtraCondensedBold SDF",
    "NotoHindi-MaterialPresets/NotoSansDevanagari-ExtraCondensedBold SDF"};
inline constexpr ScriptFont bengali{"NotoSansBengali-Bold SDF",
                                    "NotoBengali-MaterialPresets/NotoSansBengali-Bold SDF"};
inline constexpr ScriptFont gujarati{"NotoSansGujarati-Bold SDF",
                                     "NotoGujarati-MaterialPresets/NotoSansGujarati-Bold SDF"};
inline constexpr ScriptFont kannada{"NotoSansKannada-Bold SDF",
                                    "NotoKannada-MaterialPresets/NotoSansKannada-Bold SDF"};
inline constexpr ScriptFont malayalam{"NotoSansMalayalam-Bold SDF",
                                      "NotoMalayalam-MaterialPresets/NotoSansMalayalam-Bold SDF"};
inline constexpr ScriptFont gurmukhi{"NotoSansGurmukhi-Bold SDF",
                                     "NotoPunjabi-MaterialPresets/NotoSansGurmukhi-Bold SDF"};
inline constexpr ScriptFont tamil{"NotoSansTamil-ExtraCondensedBold SDF",
                                  "NotoTamil-MaterialPresets/NotoSansTamil-ExtraCondensedBold SDF"};
inline constexpr ScriptFont telugu{"NotoSansTelugu-Bold SDF",
                                   "NotoTelugu-MaterialPresets/NotoSansTelugu-Bold SDF"};
inline constexpr ScriptFont thai{"NotoSansThai-Bold SDF",
                                 "NotoThai-MaterialPresets/NotoSansThai-Bold SDF"};
}  // namespace scriptFonts

// The font of a locale's script, or null for the Latin and Cyrillic locales, which keep the
// default font; the same choice the labels' font controller makes.
const ScriptFont* scriptFontForLocale(std::string_view code);
// Whether a locale's script reads right to left (Arabic and Urdu).
bool readsRightToLeft(std::string_view code);

class Engine;

// Loads a packaged font asset of the engine by name; null for a name the game does not package.
FontAsset* loadFontAsset(Engine& engine, std::string_view name);
// Loads a packaged material preset by name: a script's base preset draws plain, preset 1 with
// an outline, preset 2 with a drop shadow. Null for a name the game does not package.
const MaterialPreset* loadMaterialPreset(Engine& engine, std::string_view name);

}  // namespace qv
