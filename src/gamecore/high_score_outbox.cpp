#include "gamecore/high_score_outbox.hpp"

#include <string>

#include "gamecore/game_result.hpp"
#include "platform/device_services.hpp"
#include "platform/engine.hpp"
#include "platform/services/log.hpp"
#include "platform/services/score_outbox.hpp"

namespace qv {

namespace {
struct InFlight {
    std::set<std::int64_t> ids;
};
}  // namespace

std::set<std::int64_t>& HighScoresInFlight::ids(Engine& engine) {
    return engine.context().get<InFlight>().ids;
}

namespace {

void send(Engine& engine, const WaitingScore& score, ReportFailure report) {
    Engine* e = &engine;
    std::int64_t id = score.id;
    HighScoresInFlight::ids(engine).insert(id);
    engine.services().backend->updateStatistic(
        score.statistic, score.value, score.recording, score.ticket,
        [e, id, report] {
            HighScoresInFlight::ids(*e).erase(id);
            e->services().outbox->remove(id);
            e->log().info("Successfully submitted high score");
            // The service answers again: whatever waited for it goes too.
            sendWaitingHighScores(*e, report);
        },
        [e, id, report](const BackendService::Error& error) {
            HighScoresInFlight::ids(*e).erase(id);
            report(e->log(), error.report);
            // A refusal would be the same next time; anything else is worth another try.
            if (error.kind == BackendService::Error::Kind::Refused)
                e->services().outbox->remove(id);
        });
}

}  // namespace

void submitHighScore(Engine& engine, const GameResult& result, ReportFailure report) {
    const int playerScore = result.statisticValue();
    ScoreOutbox& outbox = *engine.services().outbox;
    std::string ticket = engine.services().recorder->currentGameTicket();
    if (ticket.empty() && engine.services().backend->handsOutTickets()) {
        // The service ranks only games it gave a ticket to: this best stays on the device.
        engine.log().info("this game had no ticket of the leaderboard service: its best of " +
                          std::to_string(playerScore) + " stays on this device");
        return;
    }
    // A new best makes the older ones that still wait useless: the service keeps the best.
    for (const WaitingScore& w : outbox.waiting())
        if (w.statistic == highScoreStatistic && w.value <= playerScore &&
            !HighScoresInFlight::ids(engine).contains(w.id))
            outbox.remove(w.id);
    // Only this game's recording goes with it: its size follows the game, not the session.
    std::string recording = engine.services().recorder->currentGameRecording();
    std::int64_t id = outbox.add(highScoreStatistic, playerScore, recording, ticket);
    send(engine, {id, highScoreStatistic, playerScore, std::move(recording), std::move(ticket)},
         report);
}

void sendWaitingHighScores(Engine& engine, ReportFailure report) {
    const bool ticketsOnly = engine.services().backend->handsOutTickets();
    for (const WaitingScore& w : engine.services().outbox->waiting()) {
        if (HighScoresInFlight::ids(engine).contains(w.id)) continue;
        if (ticketsOnly && w.ticket.empty()) {
            // Kept before games had tickets: the service would only refuse it.
            engine.log().info("a best of " + std::to_string(w.value) +
                              " kept before games had tickets stays on this device");
            engine.services().outbox->remove(w.id);
            continue;
        }
        send(engine, w, report);
    }
}

}  // namespace qv
