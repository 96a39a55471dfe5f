#pragma once
#include <array>
#include <string_view>
#include <vector>

#include "platform/services/localization_settings.hpp"

namespace qv {

// The 24 locales the game offers, alphabetical by the English name of the language. The game
// addresses the list by position, so the order is part of the game.
inline constexpr std::array<std::string_view, 24> localeCodes = {
    "ar", "bn", "en", "fr", "de", "gu", "hi", "id", "it", "ja", "kn", "ko",
    "ml", "mr", "pt", "pa", "ru", "es", "ta", "te", "th", "tr", "ur", "vi"};

// Index of English in the list: where every language the game does not offer ends up.
inline constexpr int englishIndex = 2;

std::vector<Locale> availableLocales();

// The list position for the system's two-letter code: each offered code its own entry (an
// exact, case-sensitive match), anything else, an empty code included, English.
int localeIndexForSystemCode(std::string_view code);

// The gettext domain of the scene texts: locale/<code>.po compiles to <code>/LC_MESSAGES/
// quorvane.mo.
inline constexpr std::string_view sceneTextDomain = "quorvane";

}  // namespace qv
