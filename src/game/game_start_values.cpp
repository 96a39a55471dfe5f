/*
 * Turns values that outlive a scene into pairs of name and text, and back. Capture reads them from
 * a running engine, the check judges a list without needing one, and apply writes a list into an
 * engine. Apply does not call the check and passes over unreadable texts silently, so a caller
 * that wants an error must ask the check first. The three share the name constants, so a new value
 * needs a branch in each.
 */
#include "game/game_start_values.hpp"

#include <cmath>
#include <set>
#include <string_view>

#include "game/dot_and_time_controller.hpp"
#include "game/how_to_play.hpp"
#include "gamecore/retry_timer.hpp"
#include "localization/notification_and_localization_manager.hpp"
#include "menus/test.hpp"
#include "platform/engine.hpp"
#include "platform/number_text.hpp"
#include "platform/services/localization_settings.hpp"

namespace qv {

namespace {

namespace names {
constexpr std::string_view tapped = "tapped";
constexpr std::string_view timeUntilHowToPlayClicked = "timeUntilHowToPlayClicked";
constexpr std::string_view installer = "installer";
constexpr std::string_view locale = "locale";
constexpr std::string_view selectedLocale = "selectedLocale";
}  // namespace names

std::string floatText(float v) {
    // The shortest text that reads back as the same float: the clock of a first play counts
    // from this time to the step.
    char text[32];
    // The returned length ends the string, so no terminator is needed in the buffer.
    return std::string(text, writeShortest(text, sizeof text, v));
}

}  // namespace

GameStartValues captureGameStartValues(Engine& engine) {
    GameStartValues out;
    out.emplace_back(names::tapped, HowToPlay::tapped(engine) ? "1" : "0");
    out.emplace_back(names::timeUntilHowToPlayClicked,
                     floatText(DotAndTimeController::timeUntilHowToPlayClicked(engine)));
    out.emplace_back(names::installer, Test::installer(engine));
    out.emplace_back(names::locale, NotificationAndLocalizationManager::locale(engine).code);
    // Without a localization service the pair is left out, and apply then leaves the selection
    // alone.
    if (LocalizationSettings* settings = engine.services().localization)
        out.emplace_back(names::selectedLocale, settings->selectedLocale().code);
    // Only a try that waits, or a count of tries that failed, is worth a line.
    for (const KeptRetry& k : keptRetries(engine))
        if (std::string text = k.capture(engine); text != "0") out.emplace_back(k.name, text);
    return out;
}

std::optional<std::string> gameStartValuesProblem(const GameStartValues& values, int plays) {
    // The views point into the strings of `values`, which outlives this set, so no name is copied.
    std::set<std::string_view> seen;
    for (const auto& [name, text] : values) {
        const std::string quoted = "\"" + name + "\"";
        if (!seen.insert(name).second) return quoted + " is given twice";
        if (name == names::tapped) {
            if (text != "0" && text != "1") return quoted + " is 0 or 1";
            if (plays == 0 && text != "0") return "a first game starts before its tutorial tap";
        } else if (name == names::timeUntilHowToPlayClicked) {
            // Infinity and NaN are refused as well as unreadable text, because the game clock of a
            // first play subtracts this number.
            auto v = parseDecimal(text);
            if (!v || !std::isfinite(*v)) return quoted + " must be a number of seconds";
            // Until the tap of a first game it is its value of every new run.
            if (plays == 0 && float(*v) != TutorialStart::timeUntilHowToPlayClicked)
                return "a first game starts before its tutorial tap";
        } else if (name == signInRetryName || name == highScoreRetryName) {
            if (!parseRetryState(text)) return quoted + " must be a count of tries and a step";
        } else if (name != names::installer && name != names::locale &&
                   name != names::selectedLocale) {
            // Installer and both locale names pass with any text, even an empty one; only a name
            // outside the known set gets here.
            return "the game keeps no value " + quoted;
        }
    }
    return std::nullopt;
}

void applyGameStartValues(Engine& engine, const GameStartValues& values) {
    // Pairs are applied in list order, so if a plain value such as the installer is given twice,
    // the later one stays.
    for (const auto& [name, text] : values) {
        // A "tapped" with another text, such as "yes", fails this test and falls through to the
        // retry loop instead of counting as false.
        if (name == names::tapped && (text == "0" || text == "1")) {
            HowToPlay::tapped(engine) = text == "1";
        } else if (name == names::timeUntilHowToPlayClicked) {
            auto v = parseDecimal(text);
            if (v && std::isfinite(*v))
                DotAndTimeController::timeUntilHowToPlayClicked(engine) = float(*v);
        } else if (name == names::installer) {
            Test::installer(engine) = text;
        } else if (name == names::locale) {
            NotificationAndLocalizationManager::locale(engine) = Locale{text};
        } else if (name == names::selectedLocale) {
            // A run that never chose one (a game opened directly) leaves it unchosen.
            LocalizationSettings* settings = engine.services().localization;
            if (settings && !text.empty()) settings->setSelectedLocale(Locale{text});
        } else {
            // A name that matches no kept retry ends here without effect.
            for (const KeptRetry& k : keptRetries(engine))
                if (k.name == name) k.resume(engine, text);
        }
    }
}

}  // namespace qv
