#include "ranking/rules.hpp"

#include "ranking/start_rules.hpp"

namespace qv::ranking {

std::optional<Verdict> judgeHeader(const Recording& r, const Claim& claim) {
    if (claim.ticketed) {
        std::optional<GameTicket> ticket = readTicketFields(r.ticket);
        if (!ticket) return Verdict{false, "the recording names no ticket"};
        if (auto problem = judgeStart(r, *ticket)) return Verdict{false, problem->message};
        if (auto problem = judgeLength(r, claim.value)) return Verdict{false, problem->message};
        return std::nullopt;
    }
    if (r.deviceId.empty() || r.deviceId != claim.customId)
        return Verdict{false, "the recording was made by another install"};
    if (r.fps != kGameStepsPerSecond)
        return Verdict{false, "the recording was not played at 60 steps a second"};
    return std::nullopt;
}

Verdict judgeOutcome(const ReplayOutcome& outcome, const Claim& claim) {
    if (outcome.pastDeadline) return {false, "the recording took too long to play"};
    if (!outcome.lastGame) return {false, "no game ends in the recording"};
    // A ticket starts one game. The game takes a new ticket for the next one, so a second game
    // in the same recording went on from a state the service never chose (the first game's
    // taps steer it), and is no game of a ticket.
    if (claim.ticketed && outcome.gamesEnded > 1)
        return {false, "the recording holds " + std::to_string(outcome.gamesEnded) +
                           " games, not the one of its ticket"};
    if (outcome.lastGame->seconds != claim.value)
        return {false, "the replayed game ended at " + outcome.lastGame->clock + ", not at " +
                           std::to_string(claim.value)};
    return {true, ""};
}

}  // namespace qv::ranking
