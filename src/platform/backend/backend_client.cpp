/*
 * Carries the game's back-end calls out and brings each answer back to its callback. A call writes
 * its trace line, fills a request and goes through send, which numbers it and files its callbacks
 * in pending_. Answers return in two stages: collectAnswers turns them into input events as text,
 * and deliverAnswer later decodes that text and finds the callbacks by number. The ticket stock
 * uses the same path, with new-game requests sent after a sign-in or a taken ticket.
 */
#include "platform/backend/backend_client.hpp"

#include <chrono>

#include "platform/backend/backend_answer_codec.hpp"
#include "platform/backend/game_ticket.hpp"

namespace qv {

namespace {

// parseBackendCall reads these names back, so after changing one, text written with the old name
// is no longer recognised.
const char* callName(BackendRequest::Call call) {
    switch (call) {
        case BackendRequest::Call::SignIn:
            return "login";
        case BackendRequest::Call::UpdateStatistic:
            return "update_statistic";
        case BackendRequest::Call::GetLeaderboard:
            return "get_leaderboard";
        case BackendRequest::Call::UpdateDisplayName:
            return "update_display_name";
        case BackendRequest::Call::NewGame:
            return "new_game";
        case BackendRequest::Call::GetSubmission:
            return "get_submission";
    }
    return "?";
}

// A transport that forgets to answer must not hold a headless run for ever: past every
// request's own time-out the wait gives up.
constexpr double kLongestWaitSeconds = 120.0;

}  // namespace

BackendClient::BackendClient(std::unique_ptr<BackendTransport> transport, Trace& trace)
    : transport_(std::move(transport)), trace_(trace) {}

void BackendClient::send(BackendRequest request, Pending pending) {
    // Callers have already traced nextId_ as this request's number, so no other request may be
    // sent between a caller's trace line and its send. The callbacks are filed first, to be in
    // place before the transport can answer.
    request.id = nextId_++;
    pending_.emplace(request.id, std::move(pending));
    transport_->send(std::move(request));
}

void BackendClient::login(std::string_view installSecret, std::string_view installId,
                          bool proveInstallId, std::function<void(std::string_view)> ok,
                          OnError err) {
    // The secret is what signs this install in: it stays out of the trace.
    trace_.event("backend").field("call", "login").field("id", std::int64_t(nextId_));
    BackendRequest r;
    r.call = BackendRequest::Call::SignIn;
    r.text = installSecret;
    r.installId = installId;
    r.proveInstallId = proveInstallId;
    // Pending is filled by position: call, signedIn, done, page, err, submitted. Each call must
    // use the slot that deliverAnswer's switch runs for it; an empty slot is skipped there, so a
    // callback in the wrong one would not run.
    send(std::move(r), {BackendRequest::Call::SignIn, std::move(ok), {}, {}, std::move(err), {}});
}

void BackendClient::updateStatistic(std::string_view name, std::int64_t value,
                                    std::string_view recording, std::string_view ticket,
                                    std::function<void(const Submission&)> ok, OnError err) {
    trace_.event("backend")
        .field("call", "update_statistic")
        .field("id", std::int64_t(nextId_))
        .field("name", name)
        .field("value", value)
        .field("recording_bytes", std::int64_t(recording.size()));
    BackendRequest r;
    r.call = BackendRequest::Call::UpdateStatistic;
    r.text = name;
    r.value = value;
    r.recording = recording;
    r.ticket = ticket;
    send(std::move(r),
         {BackendRequest::Call::UpdateStatistic, {}, {}, {}, std::move(err), std::move(ok)});
}

void BackendClient::getSubmission(std::string_view id, std::function<void(const Submission&)> ok,
                                  OnError err) {
    trace_.event("backend")
        .field("call", "get_submission")
        .field("id", std::int64_t(nextId_))
        .field("submission_id", id);
    BackendRequest r;
    r.call = BackendRequest::Call::GetSubmission;
    r.text = id;
    send(std::move(r),
         {BackendRequest::Call::GetSubmission, {}, {}, {}, std::move(err), std::move(ok)});
}

void BackendClient::getLeaderboard(std::string_view statistic, int startPosition, int maxResults,
                                   std::function<void(const Page&)> ok, OnError err) {
    trace_.event("backend")
        .field("call", "get_leaderboard")
        .field("id", std::int64_t(nextId_))
        .field("statistic", statistic)
        .field("start_position", startPosition)
        .field("max_results", maxResults);
    BackendRequest r;
    r.call = BackendRequest::Call::GetLeaderboard;
    r.text = statistic;
    r.startPosition = startPosition;
    r.maxResults = maxResults;
    send(std::move(r),
         {BackendRequest::Call::GetLeaderboard, {}, {}, std::move(ok), std::move(err), {}});
}

void BackendClient::updateDisplayName(std::string_view name, std::function<void()> ok,
                                      OnError err) {
    trace_.event("backend")
        .field("call", "update_display_name")
        .field("id", std::int64_t(nextId_))
        .field("display_name", name);
    BackendRequest r;
    r.call = BackendRequest::Call::UpdateDisplayName;
    r.text = name;
    send(std::move(r),
         {BackendRequest::Call::UpdateDisplayName, {}, std::move(ok), {}, std::move(err), {}});
}

// Only the addresses are kept, so the store and the clock must outlive their use here. Nothing is
// requested yet, even when already signed in.
void BackendClient::keepTickets(TicketStore& store, const WallClock& clock) {
    tickets_ = &store;
    clock_ = &clock;
}

std::optional<StoredTicket> BackendClient::takeGameTicket() {
    if (!tickets_) return std::nullopt;
    std::optional<StoredTicket> t = tickets_->take(clock_->unixSecondsNow());
    // The refill comes after the ticket has left the store, so the count already lacks it: a full
    // stock of 10, with none on the way, is seen as 9 and one request goes out.
    if (t) fillTicketStock();
    return t;
}

void BackendClient::fillTicketStock() {
    // Only a signed-in player gets tickets; the next sign-in fills the stock.
    if (!tickets_ || !signedIn_) return;
    const int have = int(tickets_->stock(clock_->unixSecondsNow()).size());
    // Tickets on their way count as if they had arrived, or two fills close together would ask
    // twice for the same gap. With 6 good ones in stock and 2 asked for, i takes the values 8 and
    // 9 and two requests go out.
    for (int i = have + ticketsAsked_; i < kTicketStock; ++i) {
        trace_.event("backend").field("call", "new_game").field("id", std::int64_t(nextId_));
        ++ticketsAsked_;
        BackendRequest r;
        r.call = BackendRequest::Call::NewGame;
        send(std::move(r), {BackendRequest::Call::NewGame,
                            [this](std::string_view text) {
                                // Success and failure both take the request off the count, or a
                                // failed one would hold its place for good. Text that cannot be
                                // read adds no ticket, and the gap waits for the next fill.
                                --ticketsAsked_;
                                std::optional<GameTicket> t = readTicketFields(text);
                                if (t) tickets_->add({t->text, t->expiresAt()});
                            },
                            {},
                            {},
                            [this](const Error&) { --ticketsAsked_; },
                            {}});
    }
}

void BackendClient::collectAnswers(std::vector<InputEvent>& inputs) {
    ready_.clear();
    transport_->poll(ready_);
    // No callback runs here. Answers are encoded in a live run too, so callbacks see only what a
    // recording can hold.
    for (const BackendAnswer& a : ready_)
        inputs.push_back({InputEvent::Kind::Backend, 0, 0, true, encodeBackendAnswer(a)});
    ready_.clear();
}

void BackendClient::deliverAnswer(std::string_view text) {
    std::optional<BackendAnswer> answer = decodeBackendAnswer(text);
    // Unreadable text and an unknown number both give the end iterator and so share one exit. An
    // answer delivered a second time also ends there, as the first delivery removed its entry.
    auto found = answer ? pending_.find(answer->id) : pending_.end();
    if (found == pending_.end()) {
        // A recording from another version of the game, or an answer to nothing: dropped.
        trace_.event("backend_answer").field("call", "unknown").field("result", "dropped");
        return;
    }
    // Taken out of the map before any callback runs, because a callback may send requests and so
    // change pending_. The local value keeps the running function alive.
    Pending p = std::move(found->second);
    pending_.erase(found);
    const BackendAnswer& a = *answer;
    {
        TraceEvent te = trace_.event("backend_answer");
        te.field("call", callName(p.call)).field("id", std::int64_t(a.id));
        if (a.ok) {
            te.field("result", "ok");
            if (p.call == BackendRequest::Call::GetLeaderboard) {
                te.field("entries", std::int64_t(a.entries.size()));
                if (a.total >= 0) te.field("total", a.total);
            }
            if (p.call == BackendRequest::Call::UpdateStatistic ||
                p.call == BackendRequest::Call::GetSubmission) {
                te.field("status", submissionStatusName(a.submission.status));
                if (!a.submission.id.empty()) te.field("submission_id", a.submission.id);
            }
        } else {
            te.field("result", a.error.kind == Error::Kind::Refused ? "refused" : "unreachable");
            if (a.error.retryAfter > 0) te.field("retry_after", a.error.retryAfter);
        }
    }
    if (!a.ok) {
        // The error, like the page and the submission below, is gone once delivery ends, so a
        // callback must copy what it wants to keep.
        if (p.err) p.err(a.error);
        return;
    }
    switch (p.call) {
        case BackendRequest::Call::SignIn:
            if (p.signedIn) p.signedIn(a.playerId);
            // Signed in: the stock of tickets fills up (after the game's own requests, which
            // keep the numbers they had before tickets).
            signedIn_ = true;
            fillTicketStock();
            break;
        case BackendRequest::Call::NewGame:
            if (p.signedIn) p.signedIn(a.ticket);
            break;
        case BackendRequest::Call::GetLeaderboard:
            if (p.page) p.page(Page{a.entries, a.total, a.player});
            break;
        case BackendRequest::Call::UpdateStatistic:
        case BackendRequest::Call::GetSubmission:
            if (p.submitted) p.submitted(a.submission);
            break;
        default:
            if (p.done) p.done();
            break;
    }
}

std::vector<BackendClient::Waiting> BackendClient::waiting() const {
    std::vector<Waiting> out;
    out.reserve(pending_.size());
    for (const auto& [id, p] : pending_) out.push_back({id, p.call});
    return out;
}

// The next number must lie above every waiting one: send files callbacks with emplace, which
// leaves an existing entry as it is, so a reused number would keep the empty callbacks set here.
void BackendClient::resumeFrom(std::uint64_t nextId, const std::vector<Waiting>& waiting) {
    nextId_ = nextId;
    for (const Waiting& w : waiting) pending_[w.id] = Pending{w.call, {}, {}, {}, {}, {}};
}

const char* backendCallName(BackendRequest::Call call) {
    return callName(call);
}

std::optional<BackendRequest::Call> parseBackendCall(std::string_view name) {
    // This list is separate from the switch in callName: a call missing here could be written by
    // name but not read back.
    for (auto call : {BackendRequest::Call::SignIn, BackendRequest::Call::UpdateStatistic,
                      BackendRequest::Call::GetLeaderboard, BackendRequest::Call::UpdateDisplayName,
                      BackendRequest::Call::NewGame, BackendRequest::Call::GetSubmission})
        if (name == callName(call)) return call;
    return std::nullopt;
}

void BackendClient::waitForAnswers() {
    // Nearly every step has nothing on the way: no clock read then.
    if (transport_->inFlight() == 0) return;
    auto start = std::chrono::steady_clock::now();
    // The limit covers the whole wait, not each request, and is checked between short waits. After
    // giving up, the entries stay in pending_, so a late answer can still be delivered.
    while (transport_->inFlight() > 0) {
        double waited =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (waited > kLongestWaitSeconds) return;
        transport_->wait(0.05);
    }
}

}  // namespace qv
