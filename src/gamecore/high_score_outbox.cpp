#include "gamecore/high_score_outbox.hpp"

#include <string>

#include "gamecore/game_result.hpp"
#include "gamecore/retry_timer.hpp"
#include "platform/device_services.hpp"
#include "platform/engine.hpp"
#include "platform/services/log.hpp"
#include "platform/services/score_outbox.hpp"

namespace qv {

namespace {
struct InFlight {
    std::set<std::int64_t> ids;
};

// When the outbox tries again: after a "later" from the service (unreachable, busy, resting)
// and while a queued best waits for its verdict.
struct OutboxRetry {
    GrowingDelay delay;
    RetryTimer timer;
    ReportFailure report = nullptr;
};

OutboxRetry& outboxRetry(Engine& engine) {
    return engine.context().get<OutboxRetry>();
}

using Submission = BackendService::Submission;
using Status = Submission::Status;

}  // namespace

std::set<std::int64_t>& HighScoresInFlight::ids(Engine& engine) {
    return engine.context().get<InFlight>().ids;
}

namespace {

void sendOrAsk(Engine& engine, ReportFailure report, bool askAboutQueued);

void tryAgain(Engine& engine) {
    OutboxRetry& r = outboxRetry(engine);
    if (r.report) sendOrAsk(engine, r.report, true);
}

// Tries the outbox again later: after the next growing delay, and never sooner than `asked`
// (the service's Retry-After). A try already waiting stays (several answers of one step make
// one wait, not a longer one), put back only as far as the service asks.
void tryAgainLater(Engine& engine, ReportFailure report, double asked = 0) {
    if (!engine.services().backend->hasLeaderboard()) return;
    OutboxRetry& r = outboxRetry(engine);
    r.report = report;
    Engine* e = &engine;
    if (std::optional<std::uint64_t> due = r.timer.due()) {
        const std::uint64_t notBefore = engine.frameAfter(asked);
        if (notBefore > *due) r.timer.arm(engine, notBefore, [e] { tryAgain(*e); });
        return;
    }
    r.timer.arm(engine, engine.frameAfter(r.delay.next(asked)), [e] { tryAgain(*e); });
}

std::string bestOf(const WaitingScore& score) {
    return "the best of " + std::to_string(score.value);
}

// A final answer about a queued best: it leaves the outbox, and the player's best time at home
// stays whatever the service made of it.
void settle(Engine& engine, const WaitingScore& score, const Submission& s) {
    Log& log = engine.log();
    switch (s.status) {
        case Status::Queued:
            return;
        case Status::Accepted:
            // Only a queued best has a number; a service that takes a best at once said so.
            if (!s.id.empty())
                log.info("the leaderboard service played the game of " + bestOf(score) +
                         " again and ranks it");
            break;
        case Status::Unchanged:
            log.info("the leaderboard service keeps a best above " + bestOf(score));
            break;
        case Status::Replaced:
            log.info(bestOf(score) + " gave way to a newer best before the service played it");
            break;
        case Status::Rejected:
            log.warning("the leaderboard service did not take " + bestOf(score) + ": " +
                        (s.reason.empty() ? std::string("it gave no reason") : s.reason));
            break;
    }
    engine.services().outbox->remove(score.id);
}

// The player's earlier submission a new one took the place of: its verdict is known now.
void dropReplaced(Engine& engine, const std::string& replaced) {
    if (replaced.empty()) return;
    for (const WaitingScore& w : engine.services().outbox->waiting())
        if (w.submission == replaced && !HighScoresInFlight::ids(engine).contains(w.id))
            settle(engine, w, {Status::Replaced, replaced, {}, {}});
}

void send(Engine& engine, const WaitingScore& score, ReportFailure report) {
    Engine* e = &engine;
    std::int64_t id = score.id;
    HighScoresInFlight::ids(engine).insert(id);
    engine.services().backend->updateStatistic(
        score.statistic, score.value, score.recording, score.ticket,
        [e, score, report](const Submission& s) {
            HighScoresInFlight::ids(*e).erase(score.id);
            e->log().info("Successfully submitted high score");
            outboxRetry(*e).delay.reset();
            if (s.status == Status::Queued) {
                // Not counted yet: the service plays the game again first. Until its verdict
                // the best waits, as the service's submission, and is asked about.
                e->services().outbox->markQueued(score.id, s.id);
                dropReplaced(*e, s.replaced);
                tryAgainLater(*e, report);
            } else {
                settle(*e, score, s);
            }
            // The service answers again: whatever waited for it goes too.
            sendOrAsk(*e, report, false);
        },
        [e, id, report](const BackendService::Error& error) {
            HighScoresInFlight::ids(*e).erase(id);
            report(e->log(), error.report);
            // A refusal would be the same next time; anything else is worth another try.
            if (error.kind == BackendService::Error::Kind::Refused)
                e->services().outbox->remove(id);
            else
                tryAgainLater(*e, report, error.retryAfter);
        });
}

// What became of a best the service queued.
void ask(Engine& engine, const WaitingScore& score, ReportFailure report) {
    Engine* e = &engine;
    HighScoresInFlight::ids(engine).insert(score.id);
    engine.services().backend->getSubmission(
        score.submission,
        [e, score, report](const Submission& s) {
            HighScoresInFlight::ids(*e).erase(score.id);
            if (s.status == Status::Queued) {
                tryAgainLater(*e, report);
                return;
            }
            outboxRetry(*e).delay.reset();
            settle(*e, score, s);
        },
        [e, score, report](const BackendService::Error& error) {
            HighScoresInFlight::ids(*e).erase(score.id);
            if (error.kind == BackendService::Error::Kind::Refused) {
                // The service knows no such submission of this player (its store was
                // replaced, or the number is not this player's): nothing will ever say more.
                e->log().warning("the leaderboard service knows nothing of " + bestOf(score) +
                                 " any more; it is let go: " + error.report);
                e->services().outbox->remove(score.id);
                return;
            }
            report(e->log(), error.report);
            tryAgainLater(*e, report, error.retryAfter);
        });
}

void sendOrAsk(Engine& engine, ReportFailure report, bool askAboutQueued) {
    const bool ticketsOnly = engine.services().backend->handsOutTickets();
    for (const WaitingScore& w : engine.services().outbox->waiting()) {
        if (HighScoresInFlight::ids(engine).contains(w.id)) continue;
        if (!w.submission.empty()) {
            if (askAboutQueued) ask(engine, w, report);
            continue;
        }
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
    // A new best makes the older ones that still wait useless: the service keeps the best (and
    // one it queued gives way to this one there too).
    for (const WaitingScore& w : outbox.waiting())
        if (w.statistic == highScoreStatistic && w.value <= playerScore &&
            !HighScoresInFlight::ids(engine).contains(w.id))
            outbox.remove(w.id);
    // Only this game's recording goes with it: its size follows the game, not the session.
    std::string recording = engine.services().recorder->currentGameRecording();
    std::int64_t id = outbox.add(highScoreStatistic, playerScore, recording, ticket);
    send(engine, {id, highScoreStatistic, playerScore, std::move(recording), std::move(ticket), {}},
         report);
}

void sendWaitingHighScores(Engine& engine, ReportFailure report) {
    sendOrAsk(engine, report, true);
}

void sendUnsentHighScores(Engine& engine, ReportFailure report) {
    sendOrAsk(engine, report, false);
}

std::string highScoreRetryText(Engine& engine) {
    OutboxRetry* r = engine.context().find<OutboxRetry>();
    return r ? retryStateText(r->delay, r->timer) : std::string("0");
}

bool resumeHighScoreRetry(Engine& engine, std::string_view text, ReportFailure report) {
    std::optional<RetryState> s = parseRetryState(text);
    if (!s) return false;
    OutboxRetry& r = outboxRetry(engine);
    r.delay.setTries(s->tries);
    r.report = report;
    Engine* e = &engine;
    if (s->due) r.timer.arm(engine, *s->due, [e] { tryAgain(*e); });
    return true;
}

}  // namespace qv
