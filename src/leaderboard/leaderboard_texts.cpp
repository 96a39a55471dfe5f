/*
 * Builds the leaderboard messages, using each English sentence as the lookup key for the
 * localization settings.
 */
#include "leaderboard/leaderboard_texts.hpp"

#include "platform/engine.hpp"
#include "platform/services/localization_settings.hpp"

namespace qv::leaderboardTexts {

namespace {

// The text in the player's language (keys in locale/*.po); English before a locale is chosen.
std::string text(Engine& engine, std::string_view english) {
    LocalizationSettings* texts = engine.services().localization;
    if (!texts || texts->selectedLocale().empty()) return std::string(english);
    return texts->translate(english);
}

}  // namespace

std::string topPercent(Engine& engine, int percent) {
    // The placeholder is part of the key, so a translation can put the number where its grammar
    // wants it; 9 is the length of "{percent}". A translation without the placeholder is returned
    // as it is.
    std::string t = text(engine, "Top {percent}%");
    if (auto at = t.find("{percent}"); at != std::string::npos)
        t.replace(at, 9, std::to_string(percent));
    return t;
}

std::string noScores(Engine& engine) {
    return text(engine, "No scores yet. Play a game to be the first!");
}

std::string unreachable(Engine& engine) {
    return text(engine, "The leaderboard cannot be reached right now.");
}

std::string loading(Engine& engine) {
    return text(engine, "Loading the leaderboard...");
}

}  // namespace qv::leaderboardTexts
