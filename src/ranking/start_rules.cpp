/*
 * Judges a recording, its ticket and the score claimed for it by comparing their fields, without
 * playing the game. Three separate judges each give a StartProblem for the first rule that fails,
 * or nothing when all of theirs hold. judgeStart looks at how the recording begins, sending each
 * stored value through kindOf and storedValueProblem; judgeLength holds the score against the
 * steps recorded, and judgeRealTime against the seconds between the ticket's issue and the
 * arrival. They keep no state between calls and don't call one another, so a caller needs all
 * three for the full set of rules.
 */
#include "ranking/start_rules.hpp"

#include <cmath>
#include <iterator>
#include <set>
#include <string_view>

#include "game/game_start_values.hpp"
#include "gamecore/preference_keys.hpp"
#include "gamecore/scene_names.hpp"
#include "music/clips.hpp"
#include "platform/random.hpp"
#include "ranking/rules.hpp"

namespace qv::ranking {

namespace {

bool realSide(int pixels) {
    return pixels >= kMinScreenSide && pixels <= kMaxScreenSide;
}

std::string sideRange() {
    return std::to_string(kMinScreenSide) + " to " + std::to_string(kMaxScreenSide) + " pixels";
}

// What a real install keeps under each key the game knows.
enum class Kind { Count, Score, Flag, Song };

// Nothing means a key the game does not know, which storedValueProblem refuses. A key the game
// newly stores therefore has to be added here, or recordings that carry it are turned away.
std::optional<Kind> kindOf(std::string_view key) {
    static constexpr std::string_view flags[] = {
        prefs::earnedBronze,     prefs::earnedSilver,   prefs::earnedGold,
        prefs::newInstall,       prefs::firstRate,      prefs::firstWebsite,
        prefs::firstLeaderboard, prefs::firstMainShare, prefs::firstBronzeShare,
        prefs::firstSilverShare, prefs::firstGoldShare, prefs::firstTime};
    if (key == prefs::plays) return Kind::Count;
    if (key == prefs::bestTime) return Kind::Score;
    if (key == prefs::song) return Kind::Song;
    for (std::string_view f : flags)
        if (key == f) return Kind::Flag;
    return std::nullopt;
}

// 18 digits always fit, as the largest signed 64-bit number has 19. Leading zeros pass; a sign, a
// space or an empty text does not.
bool wholeSeconds(const std::string& text) {
    // The clock's own text: digits only, a signed 64-bit number as the game reads it.
    if (text.empty() || text.size() > 18) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// Why a stored value is not one a real install has, or nothing.
std::optional<std::string> storedValueProblem(const PrefEntry& p) {
    std::optional<Kind> kind = kindOf(p.key);
    const std::string name = "\"" + p.key + "\"";
    if (!kind) return "the game keeps no value " + name;
    // Score is the one kind kept as text, so it is settled before the check below refuses text for
    // all the others.
    if (*kind == Kind::Score) {
        if (!p.isText || !wholeSeconds(p.textValue))
            return name + " must be a whole number of seconds";
        return std::nullopt;
    }
    if (p.isText) return name + " must be a whole number";
    switch (*kind) {
        case Kind::Count:
            if (p.intValue < 0) return name + " is never below 0";
            break;
        case Kind::Flag:
            if (p.intValue != 0 && p.intValue != 1) return name + " is 0 or 1";
            break;
        case Kind::Song:
            if (p.intValue < 0 || p.intValue >= int(std::size(clips::songs)))
                return name + " is one of the " + std::to_string(std::size(clips::songs)) +
                       " songs, 0 to " + std::to_string(std::size(clips::songs) - 1);
            break;
        // Already returned above; listed so that the switch names every Kind.
        case Kind::Score:
            break;
    }
    return std::nullopt;
}

}  // namespace

std::optional<StartProblem> judgeStart(const Recording& r, const GameTicket& ticket) {
    if (r.ticket != ticket.text)
        return StartProblem{"wrong_ticket", r.ticket.empty()
                                                ? "the recording names no ticket"
                                                : "the recording names another ticket"};
    if (r.scene != scenes::game)
        return StartProblem{"not_a_game_start", "the recording must start at the game scene"};
    // A recording of one game part way into a run starts from the generator's state; the
    // game draws it from the ticket's seed as the game scene is built.
    const bool fromSeed =
        r.random ? *r.random == Random(ticket.seed).state() : r.seed == ticket.seed;
    if (!fromSeed)
        return StartProblem{"wrong_seed", "the recording does not start from the ticket's seed"};
    if (r.fps != kGameStepsPerSecond)
        return StartProblem{"wrong_step_rate", "the recording was not played at 60 steps a second"};
    if (!realSide(r.screen.width) || !realSide(r.screen.height))
        return StartProblem{"bad_screen", "the screen's sides must be " + sideRange()};
    // A resize carries the new width and height in x and y. Every input is looked at, whatever its
    // frame.
    for (const Recording::Input& in : r.inputs)
        if (in.event.kind == InputEvent::Kind::Resize &&
            (!realSide(int(in.event.x)) || !realSide(int(in.event.y))))
            return StartProblem{"bad_screen",
                                "the screen is resized to a size outside " + sideRange()};
    std::set<std::string> seen;
    int plays = 0;
    for (const PrefEntry& p : r.prefs) {
        // insert gives false for a key already seen. Without this, `plays` below would silently be
        // that of the last entry.
        if (!seen.insert(p.key).second)
            return StartProblem{"bad_stored_value", "\"" + p.key + "\" is stored twice"};
        if (auto problem = storedValueProblem(p))
            return StartProblem{"bad_stored_value", "a stored value no install has: " + *problem};
        if (p.key == prefs::plays) plays = p.intValue;
    }
    // Waits for the loop to end because it needs `plays`, by then known to be a number not below
    // 0, or still 0 when the recording stores none.
    if (auto problem = gameStartValuesProblem(r.values, plays))
        return StartProblem{"bad_game_value", "a game's start no run has: " + *problem};
    return std::nullopt;
}

// The counts are unsigned: without the comparison, an end before the start would wrap round to a
// huge length.
std::uint64_t stepsOf(const Recording& r) {
    return r.frames > r.startFrame ? r.frames - r.startFrame : 0;
}

// The division drops the remainder and the 1 makes up for it: 3,599 steps give 59 + 1 = 60. A
// whole multiple gets one second more than it needs, 3,600 steps giving 61.
std::int64_t longestScoreOf(const Recording& r) {
    // The clock rounds: a game of S steps shows at most S / 60 seconds rounded up.
    return std::int64_t(stepsOf(r) / std::uint64_t(kGameStepsPerSecond)) + 1;
}

std::optional<StartProblem> judgeLength(const Recording& r, std::int64_t value) {
    if (value <= longestScoreOf(r)) return std::nullopt;
    return StartProblem{"value_past_recording", "the recording is " + std::to_string(stepsOf(r)) +
                                                    " steps long: no game in it lasts " +
                                                    std::to_string(value) + " seconds"};
}

std::optional<StartProblem> judgeRealTime(std::int64_t value, const GameTicket& ticket,
                                          std::int64_t arrivedAt) {
    // For 100 seconds this is 100 - 5 - 2 = 93, so 93 seconds passed are enough and 92 are not. At
    // 5 seconds it is already below 0, and an arrival in the very second of issue passes.
    const double needed =
        double(value) - kRealTimeSlackSeconds - kRealTimeSlackShare * double(value);
    const double passed = double(arrivedAt - ticket.issuedAt);
    if (passed >= needed) return std::nullopt;
    // Only the message stops at 0; the comparison above used the true difference, negative when
    // the arrival is earlier than the issue.
    return StartProblem{"played_too_fast",
                        "a game of " + std::to_string(value) + " seconds cannot end " +
                            std::to_string(std::max<std::int64_t>(0, arrivedAt - ticket.issuedAt)) +
                            " seconds after its ticket was issued"};
}

}  // namespace qv::ranking
