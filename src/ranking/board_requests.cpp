/*
 * Turns leaderboard request bodies and query parameters into calls on the store, and what the
 * store returns into an HTTP status and JSON. The write requests share one path: parseBody()
 * refuses malformed JSON and unknown fields, needString() and the value checks follow, and the
 * store is asked to change something last. Each helper hands back either a usable value or a
 * finished error answer, which the caller returns as it is. Score updates have two modes, told
 * apart by whether an intake is given.
 */
#include "ranking/board_requests.hpp"

#include <charconv>
#include <set>

#include "platform/headless/replay.hpp"
#include "ranking/display_name.hpp"
#include "ranking/start_rules.hpp"

namespace qv::ranking {

using nlohmann::json;

ApiAnswer errorAnswer(int status, const std::string& code, const std::string& message) {
    return {status, json{{"error", code}, {"message", message}}};
}

namespace {

// The body as a JSON object with only the given fields, or the error that refuses it.
std::variant<json, ApiAnswer> parseBody(const std::string& body,
                                        const std::set<std::string>& allowed) {
    // With exceptions turned off, a syntax error yields a discarded value instead of a throw. An
    // array or a bare number parses well and is refused by the object check.
    json j = json::parse(body, nullptr, false);
    if (j.is_discarded()) return errorAnswer(400, "bad_json", "the body is not valid JSON");
    if (!j.is_object()) return errorAnswer(400, "bad_json", "the body must be a JSON object");
    // Object keys are held sorted, so with several unknown fields the error names the first in
    // that order, not in the order sent.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (!allowed.count(it.key()))
            return errorAnswer(400, "unknown_field", "unknown field \"" + it.key() + "\"");
    return j;
}

// Empty means the field is there and is a string, so callers can convert it afterwards without a
// type error being thrown.
std::optional<ApiAnswer> needString(const json& j, const char* field) {
    if (!j.contains(field))
        return errorAnswer(400, "missing_field", std::string("\"") + field + "\" is missing");
    if (!j[field].is_string())
        return errorAnswer(400, "bad_field", std::string("\"") + field + "\" must be a string");
    return std::nullopt;
}

bool knownStatistic(const std::string& name) {
    return name == kHighScore;
}

bool goodCustomId(const std::string& id) {
    if (id.empty() || id.size() > 100) return false;
    // Visible ASCII is 0x21 to 0x7e: a space (0x20), DEL (0x7f) and the bytes of a UTF-8 letter,
    // all 0x80 or above, are refused.
    for (unsigned char c : id)
        if (c <= 0x20 || c >= 0x7f) return false;
    return true;
}

// Uppercase digits are refused rather than folded, since the digest is taken over the text itself
// and "AB" and "ab" would give different ones.
bool goodSecret(const std::string& secret) {
    return secret.size() == 64 && secret.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// Status 422 marks a request that is well formed but whose game does not qualify; the code and the
// text come from the rule that failed.
ApiAnswer refusal(const StartProblem& p) {
    return errorAnswer(422, p.code, p.message);
}

}  // namespace

std::variant<Player, ApiAnswer> BoardRequests::signIn(const std::string& body,
                                                      const SecretDigest& digest) {
    // "custom_id" is let through here only so that the branch below can answer it with its own
    // error instead of the general one for unknown fields.
    auto parsed = parseBody(body, {"install_secret", "previous_id", "custom_id"});
    if (auto* a = std::get_if<ApiAnswer>(&parsed)) return *a;
    json& j = std::get<json>(parsed);
    if (j.contains("custom_id")) {
        // The custom id of an older game was its whole sign-in, and it is written into every
        // recording a player shares: it signs nobody in any more.
        if (j.contains("install_secret"))
            return errorAnswer(400, "unknown_field", "unknown field \"custom_id\"");
        return errorAnswer(400, "old_sign_in",
                           "sign in with the install's secret: this version of the game is too "
                           "old for the leaderboard");
    }
    if (auto a = needString(j, "install_secret")) return *a;
    std::string secret = j["install_secret"];
    if (!goodSecret(secret))
        return errorAnswer(400, "bad_install_secret",
                           "\"install_secret\" must be 64 lowercase hexadecimal digits");
    // Stays empty when the field is absent. An empty string that was sent is refused below, so the
    // store sees an empty previous id only when none was given.
    std::string previous;
    if (j.contains("previous_id")) {
        if (!j["previous_id"].is_string())
            return errorAnswer(400, "bad_field", "\"previous_id\" must be a string");
        previous = j["previous_id"];
        if (!goodCustomId(previous))
            return errorAnswer(400, "bad_previous_id",
                               "\"previous_id\" must be 1 to 100 visible ASCII characters");
    }
    // Only the digest of the secret is handed to the store, not the secret.
    return store_.signIn(digest(secret), previous);
}

ApiAnswer BoardRequests::updateStatistic(const std::string& playerId, const std::string& body,
                                         const ServiceIntake* intake) {
    auto parsed = parseBody(body, {"name", "value", "recording", "ticket"});
    if (auto* a = std::get_if<ApiAnswer>(&parsed)) return *a;
    json& j = std::get<json>(parsed);
    if (auto a = needString(j, "name")) return *a;
    if (!j.contains("value")) return errorAnswer(400, "missing_field", "\"value\" is missing");
    if (!j["value"].is_number_integer())
        return errorAnswer(400, "bad_field", "\"value\" must be a whole number");
    if (auto a = needString(j, "recording")) return *a;
    // The service ranks only games played with one of its tickets; the game's own leaderboard
    // takes its one install's games without.
    const bool ticketed = intake != nullptr;
    if (ticketed && !j.contains("ticket"))
        return errorAnswer(400, "missing_ticket",
                           "\"ticket\" is missing: only a game played with a ticket of this "
                           "service is ranked");
    // A ticket sent without an intake must still be a string, but is otherwise left unused.
    if (j.contains("ticket") && !j["ticket"].is_string())
        return errorAnswer(400, "bad_field", "\"ticket\" must be a string");
    std::string name = j["name"];
    if (!knownStatistic(name))
        return errorAnswer(404, "unknown_statistic", "no statistic is named \"" + name + "\"");
    // A number such as 9223372036854775808 is parsed as unsigned and would come out negative if
    // converted directly. It is held at INT64_MAX first, then meets the same range check as the
    // rest.
    std::int64_t value = j["value"].is_number_unsigned() &&
                                 j["value"].get<std::uint64_t>() > std::uint64_t(INT64_MAX)
                             ? INT64_MAX
                             : j["value"].get<std::int64_t>();
    if (value < 0 || value > kMaxStatisticValue)
        return errorAnswer(400, "bad_value",
                           "\"value\" must be between 0 and " + std::to_string(kMaxStatisticValue));
    // A reference into `parsed`, which lives to the end of the call, so a large recording is not
    // copied here.
    const std::string& recording = j["recording"].get_ref<const std::string&>();
    std::optional<GameTicket> ticket;
    if (ticketed) {
        // The ticket is checked before the recording is measured and parsed, so a refused ticket
        // costs none of that work. The get<std::string>() relies on the presence and type checks
        // above.
        auto checked = intake->checkTicket(j["ticket"].get<std::string>());
        if (auto* a = std::get_if<ApiAnswer>(&checked)) return *a;
        ticket = std::get<GameTicket>(std::move(checked));
        // One game's recording: its size follows the game, and a bound keeps the queue's.
        if (recording.size() > kMaxGameRecordingBytes)
            return errorAnswer(413, "recording_too_large",
                               "the recording of one game may have at most " +
                                   std::to_string(kMaxGameRecordingBytes) + " bytes");
    }
    // The header is read here so a recording that cannot count is refused at once; the game
    // itself is played by a verifier.
    auto read = parseRecording(recording, "recording");
    if (auto* error = std::get_if<std::string>(&read))
        return errorAnswer(422, "bad_recording", *error);
    const Recording& r = std::get<Recording>(read);
    // These rules need both the parsed recording and the ticket, so they come after both. They run
    // from the start of the game to its claimed value and then to the time since the ticket, and
    // the first that fails gives the answer.
    if (ticketed) {
        if (auto p = judgeStart(r, *ticket)) return refusal(*p);
        if (auto p = judgeLength(r, value)) return refusal(*p);
        if (!intake->allowFastGames)
            if (auto p = judgeRealTime(value, *ticket, intake->arrivedAt)) return refusal(*p);
    }
    // The id comes from the caller's session, yet the store may hold no such player. The lookup
    // also supplies the custom id compared below.
    auto player = store_.player(playerId);
    if (!player) return errorAnswer(401, "bad_token", "the session token names no player");
    // Without a ticket, the device id in the recording is what ties the game to the player.
    if (!ticketed && r.deviceId != player->customId)
        return errorAnswer(403, "foreign_recording",
                           "the recording was made by another install than the signed-in one");
    NewSubmission n;
    n.playerId = playerId;
    n.statistic = name;
    n.value = value;
    n.recording = recording;
    // Without an intake the submission keeps its default for this bound.
    if (intake) n.maxQueued = intake->maxQueued;
    if (ticketed) {
        n.ticketId = ticket->id;
        n.ticketExpiresAt = ticket->expiresAt();
        n.now = intake->arrivedAt;
    }
    // Whether the ticket is spent, the queue is full or the value is no improvement is decided
    // inside this one call; the switch only words the outcome.
    Submitted done = store_.submit(n);
    switch (done.outcome) {
        case Submitted::Outcome::TicketUsed:
            return errorAnswer(409, "ticket_used",
                               "the ticket went with an earlier submission: one game, one score");
        case Submitted::Outcome::QueueFull:
            return errorAnswer(503, "queue_full",
                               "too many scores wait to be played again; try again shortly");
        case Submitted::Outcome::Unchanged:
            // A value that does not beat the best is a success, not an error: status 200 with the
            // standing best, and no submission id to ask about.
            return {200,
                    json{{"status", "unchanged"},
                         {"message", "not above the player's best of " + std::to_string(done.best)},
                         {"best", done.best}}};
        case Submitted::Outcome::Queued:
            break;
    }
    json answer{{"status", "queued"},
                {"submission_id", done.id},
                {"message", "the score counts once its game has been played again"}};
    // Present only when the store reports that this submission took the place of another.
    if (!done.replaced.empty()) answer["replaced"] = done.replaced;
    // 202 rather than 200, as the score is accepted but not yet counted. The id can be passed to
    // submission() to follow its status.
    return {202, answer};
}

std::variant<PageQuery, ApiAnswer> BoardRequests::pageQuery(
    const std::multimap<std::string, std::string>& query) {
    PageQuery q;
    // Kept in 64 bits until its range is checked: narrowed first, 4294967297 would become 1 and
    // pass.
    std::int64_t max = 100;
    // A parameter given twice is not an error; the later one overwrites the earlier.
    for (const auto& [key, value] : query) {
        if (key == "statistic") {
            q.statistic = value;
        } else if (key == "start" || key == "max") {
            std::int64_t n = 0;
            auto r = std::from_chars(value.data(), value.data() + value.size(), n);
            // The whole text must be used up: "12x" stops at the x and is refused, as is a number
            // too large for 64 bits, which sets the error code.
            if (value.empty() || r.ec != std::errc() || r.ptr != value.data() + value.size())
                return errorAnswer(400, "bad_parameter", "\"" + key + "\" must be a whole number");
            (key == "start" ? q.start : max) = n;
        } else {
            return errorAnswer(400, "unknown_parameter", "unknown parameter \"" + key + "\"");
        }
    }
    if (q.statistic.empty())
        return errorAnswer(400, "missing_parameter", "\"statistic\" is missing");
    if (!knownStatistic(q.statistic))
        return errorAnswer(404, "unknown_statistic",
                           "no statistic is named \"" + q.statistic + "\"");
    if (q.start < 0) return errorAnswer(400, "bad_parameter", "\"start\" must be 0 or more");
    if (max < 1 || max > 100)
        return errorAnswer(400, "bad_parameter", "\"max\" must be between 1 and 100");
    q.max = int(max);
    return q;
}

json BoardRequests::page(Store& from, const PageQuery& q, const std::string& caller) {
    BoardPage page = from.page(q.statistic, q.start, q.max);
    // Made as an array explicitly, so a page without entries is written as [] and not as null.
    json entries = json::array();
    for (const BoardEntry& e : page.entries) {
        json row{{"position", e.position}, {"player_id", e.playerId}, {"value", e.value}};
        // A name kept before the rules of today shows what they allow of it.
        if (e.displayName)
            if (auto shown = shownDisplayName(*e.displayName)) row["display_name"] = *shown;
        entries.push_back(std::move(row));
    }
    json body{{"entries", std::move(entries)}, {"total", page.total}};
    if (!caller.empty()) {
        auto position = from.rank(q.statistic, caller);
        auto value = from.best(q.statistic, caller);
        // Both lookups must succeed; a caller without a rank or a best value gets no "player"
        // field at all.
        if (position && value) body["player"] = {{"position", *position}, {"value", *value}};
    }
    return body;
}

ApiAnswer BoardRequests::setDisplayName(const std::string& playerId, const std::string& body) {
    auto parsed = parseBody(body, {"display_name"});
    if (auto* a = std::get_if<ApiAnswer>(&parsed)) return *a;
    json& j = std::get<json>(parsed);
    if (auto a = needString(j, "display_name")) return *a;
    // Normalized before it is judged, so the text that is checked, stored and sent back is the
    // same one.
    const std::string name = normalizedDisplayName(j["display_name"].get<std::string>());
    if (auto problem = displayNameProblem(name))
        return errorAnswer(422, "bad_display_name", "the display name " + *problem);
    if (!store_.player(playerId))
        return errorAnswer(401, "bad_token", "the session token names no player");
    // Ids of other forms than the usual one (from the game's own leaderboard) are looked up.
    if (!name.empty() && name != playerId && store_.player(name))
        return errorAnswer(422, "bad_display_name", "the display name is another player's id");
    store_.setDisplayName(playerId, name);
    // An empty name is accepted and answered as null, so a client can tell it from a name.
    if (name.empty()) return {200, json{{"display_name", nullptr}}};
    return {200, json{{"display_name", name}}};
}

ApiAnswer BoardRequests::submission(const std::string& playerId, const std::string& id) {
    auto s = store_.submission(id);
    // One answer for both cases, so a player cannot find out whether another's submission exists.
    if (!s || s->playerId != playerId)
        return errorAnswer(404, "unknown_submission", "no submission " + id + " of this player");
    json body{{"submission_id", s->id},
              {"name", s->statistic},
              {"value", s->value},
              {"status", s->status}};
    // Left out when the store has no reason to give, rather than sent as an empty string.
    if (!s->reason.empty()) body["reason"] = s->reason;
    return {200, body};
}

ApiAnswer BoardRequests::health() {
    // Ready means a write would be taken now: a Redis that answers but is a replica, or lacks
    // the replicas a write waits for, sends the balancer elsewhere.
    if (!store_.takesWrites())
        return errorAnswer(503, "store_unavailable", "the score store does not take writes now");
    return {200, json{{"status", "ok"}}};
}

}  // namespace qv::ranking
