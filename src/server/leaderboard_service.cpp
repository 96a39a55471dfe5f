/*
 * Turns a request's header, body and address into store calls and a JSON answer. Apart from the
 * health check, a request first passes the address limit, then the token and player limit where it
 * carries or needs a token, then the field checks; store writes come last. The helpers return
 * either a usable value or a finished error answer, which the caller hands back unchanged. A score
 * is not put on the board here: it is queued for a verifier. StoreUnavailable is not caught, so
 * the transport turns it into a 503. Request threads share the rate limiters and the page cache.
 */
#include "server/leaderboard_service.hpp"

#include <charconv>
#include <chrono>
#include <set>
#include <sstream>

#include "platform/headless/replay.hpp"
#include "server/display_name.hpp"

namespace qv::server {

using nlohmann::json;

// The code is a fixed word that a client can branch on, while the message is free text for people
// and may quote the request.
ApiAnswer errorAnswer(int status, const std::string& code, const std::string& message) {
    return {status, json{{"error", code}, {"message", message}}};
}

namespace {

// Wall-clock time, not the steady clock: a token carries its time between requests and across
// restarts, and a steady clock's starting point means nothing to another process.
std::int64_t nowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The body as a JSON object with only the given fields, or the error that refuses it.
std::variant<json, ApiAnswer> parseBody(const std::string& body,
                                        const std::set<std::string>& allowed) {
    // The last argument turns exceptions off, so malformed text comes back as a discarded value
    // and not as a throw that would escape the request.
    json j = json::parse(body, nullptr, false);
    if (j.is_discarded()) return errorAnswer(400, "bad_json", "the body is not valid JSON");
    if (!j.is_object()) return errorAnswer(400, "bad_json", "the body must be a JSON object");
    // Any field outside the list refuses the body: with only "custom_id" allowed,
    // {"custom_id":"a","x":1} fails and names "x". A misspelled field is thus reported and not
    // silently ignored.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (!allowed.count(it.key()))
            return errorAnswer(400, "unknown_field", "unknown field \"" + it.key() + "\"");
    return j;
}

// Gives nothing when the field is present and a string, otherwise the error to return. The
// presence test must come first, because reading a missing key of a const JSON object is
// undefined.
std::optional<ApiAnswer> needString(const json& j, const char* field) {
    if (!j.contains(field))
        return errorAnswer(400, "missing_field", std::string("\"") + field + "\" is missing");
    if (!j[field].is_string())
        return errorAnswer(400, "bad_field", std::string("\"") + field + "\" must be a string");
    return std::nullopt;
}

// Callers check this before they use a name in the store, where it becomes part of a key; an
// unchecked name would open a board of its own.
bool knownStatistic(const std::string& name) {
    return name == kHighScore;
}

// The length counts bytes. Only 0x21 to 0x7e pass, so spaces, control characters, DEL and all
// bytes of non-ASCII UTF-8 are refused.
bool goodCustomId(const std::string& id) {
    if (id.empty() || id.size() > 100) return false;
    for (unsigned char c : id)
        if (c <= 0x20 || c >= 0x7f) return false;
    return true;
}

}  // namespace

struct LeaderboardService::Caller {
    std::string playerId;
};

// Pages are read from the main store until setPageStore() names another. Both limiters get the
// same rate but count separately, so a signed-in request spends one token from its address and one
// from its player.
LeaderboardService::LeaderboardService(Store& store, TokenSigner signer, ServiceLimits limits)
    : store_(store),
      pageStore_(&store),
      signer_(std::move(signer)),
      byPlayer_(limits.requestsPerSecond),
      byAddress_(limits.requestsPerSecond),
      pageCacheMs_(limits.pageCacheMs) {}

namespace {

// The signed-in player of a request, or the error that refuses it.
std::variant<std::string, ApiAnswer> authenticate(const TokenSigner& signer, RateLimiter& limiter,
                                                  const std::string& authorization) {
    // The match is exact, including case and the single space; an empty header therefore ends here
    // as a missing token.
    const std::string prefix = "Bearer ";
    if (authorization.rfind(prefix, 0) != 0)
        return errorAnswer(401, "missing_token", "sign in first: Authorization: Bearer TOKEN");
    auto checked = signer.check(authorization.substr(prefix.size()), nowSeconds());
    // Expiry has its own code so that a client can tell when signing in again is enough; the other
    // problems share one answer.
    if (auto* problem = std::get_if<TokenSigner::Problem>(&checked)) {
        if (*problem == TokenSigner::Problem::Expired)
            return errorAnswer(401, "expired_token",
                               "the session token has expired; sign in again");
        return errorAnswer(401, "bad_token", "the session token is not valid");
    }
    std::string player = std::get<std::string>(checked);
    // The player's allowance is charged only after the token has proved who is asking, so a bad
    // token uses up nobody's requests.
    if (!limiter.allow("p:" + player))
        return errorAnswer(429, "rate_limited", "too many requests from this player; slow down");
    return player;
}

}  // namespace

ApiAnswer LeaderboardService::signIn(const std::string& body, const std::string& address) {
    // The address is charged before the body is parsed, so refused requests cost little and
    // malformed ones still count against the limit.
    if (!byAddress_.allow(address))
        return errorAnswer(429, "rate_limited", "too many requests from this address; slow down");
    auto parsed = parseBody(body, {"custom_id"});
    if (auto* a = std::get_if<ApiAnswer>(&parsed)) return *a;
    json& j = std::get<json>(parsed);
    if (auto a = needString(j, "custom_id")) return *a;
    std::string customId = j["custom_id"];
    if (!goodCustomId(customId))
        return errorAnswer(400, "bad_custom_id",
                           "\"custom_id\" must be 1 to 100 visible ASCII characters");
    // The store decides whether this id is new: a known custom_id yields its existing player, so
    // repeating a sign-in gives the same player_id with a newly issued token.
    Player p = store_.signIn(customId);
    return {200,
            json{{"player_id", p.playerId}, {"token", signer_.issue(p.playerId, nowSeconds())}}};
}

ApiAnswer LeaderboardService::updateStatistic(const std::string& authorization,
                                              const std::string& body, const std::string& address) {
    if (!byAddress_.allow(address))
        return errorAnswer(429, "rate_limited", "too many requests from this address; slow down");
    auto who = authenticate(signer_, byPlayer_, authorization);
    if (auto* a = std::get_if<ApiAnswer>(&who)) return *a;
    std::string playerId = std::get<std::string>(who);
    auto parsed = parseBody(body, {"name", "value", "recording"});
    if (auto* a = std::get_if<ApiAnswer>(&parsed)) return *a;
    json& j = std::get<json>(parsed);
    if (auto a = needString(j, "name")) return *a;
    if (!j.contains("value")) return errorAnswer(400, "missing_field", "\"value\" is missing");
    // This refuses 12.0 as well as 12.5, because the parser stores both as floating point.
    if (!j["value"].is_number_integer())
        return errorAnswer(400, "bad_field", "\"value\" must be a whole number");
    if (auto a = needString(j, "recording")) return *a;
    std::string name = j["name"];
    if (!knownStatistic(name))
        return errorAnswer(404, "unknown_statistic", "no statistic is named \"" + name + "\"");
    // The parser keeps a number above INT64_MAX as unsigned, and a plain conversion would wrap:
    // 9223372036854775808 would turn negative. Capping it at INT64_MAX keeps it a large number for
    // the range check that follows.
    std::int64_t value = j["value"].is_number_unsigned() &&
                                 j["value"].get<std::uint64_t>() > std::uint64_t(INT64_MAX)
                             ? INT64_MAX
                             : j["value"].get<std::int64_t>();
    if (value < 0 || value > kMaxStatisticValue)
        return errorAnswer(400, "bad_value",
                           "\"value\" must be between 0 and " + std::to_string(kMaxStatisticValue));
    std::string recording = j["recording"];
    // The header is read here so a recording of another install or no recording at all is
    // refused at once; the game itself is played by a verifier.
    std::istringstream text(recording);
    auto header = readRecording(text, "recording");
    if (auto* error = std::get_if<std::string>(&header))
        return errorAnswer(422, "bad_recording", *error);
    // A token can still verify when the store no longer holds its player, so the record is looked
    // up; it also supplies the custom id that the recording's deviceId must equal.
    auto player = store_.player(playerId);
    if (!player) return errorAnswer(401, "bad_token", "the session token names no player");
    if (std::get<Recording>(header).deviceId != player->customId)
        return errorAnswer(403, "foreign_recording",
                           "the recording was made by another install than the signed-in one");
    // Spares the verifiers a game that cannot raise the player's best: with a best of 500, a value
    // of 500 is answered as unchanged and 501 is queued. This is only an early exit. Several
    // better scores may wait in the queue together, and the store compares again when each one is
    // finished.
    auto best = store_.best(name, playerId);
    if (best && value <= *best)
        return {200, json{{"status", "unchanged"},
                          {"message", "not above the player's best of " + std::to_string(*best)},
                          {"best", *best}}};
    // The first write of this method, after the last refusal. The answer is 202 because the
    // verdict is still open; the client follows it through submission() with this id.
    std::string id = store_.enqueue(playerId, name, value, recording);
    return {202, json{{"status", "queued"},
                      {"submission_id", id},
                      {"message", "the score counts once its game has been played again"}}};
}

ApiAnswer LeaderboardService::leaderboard(const std::string& authorization,
                                          const std::multimap<std::string, std::string>& query,
                                          const std::string& address) {
    if (!byAddress_.allow(address))
        return errorAnswer(429, "rate_limited", "too many requests from this address; slow down");
    // Reading needs no sign-in; a token that is sent must still be good, and brings the
    // player's own place on the board (also beyond the page).
    std::string caller;
    // An empty caller means an anonymous request from here on; it decides whether the page cache
    // is used and whether the player's own place is added.
    if (!authorization.empty()) {
        auto who = authenticate(signer_, byPlayer_, authorization);
        if (auto* a = std::get_if<ApiAnswer>(&who)) return *a;
        caller = std::get<std::string>(who);
    }
    std::string statistic;
    std::int64_t start = 0, max = 100;
    // A parameter given twice does not fail: the loop overwrites, so the last one counts.
    for (const auto& [key, value] : query) {
        if (key == "statistic") {
            statistic = value;
        } else if (key == "start" || key == "max") {
            std::int64_t n = 0;
            // The whole text must be used up: "12x" stops at the x and is refused, and a number
            // too large for 64 bits sets an error. "-5" parses and is left to the range checks
            // below.
            auto r = std::from_chars(value.data(), value.data() + value.size(), n);
            if (value.empty() || r.ec != std::errc() || r.ptr != value.data() + value.size())
                return errorAnswer(400, "bad_parameter", "\"" + key + "\" must be a whole number");
            (key == "start" ? start : max) = n;
        } else {
            return errorAnswer(400, "unknown_parameter", "unknown parameter \"" + key + "\"");
        }
    }
    if (statistic.empty()) return errorAnswer(400, "missing_parameter", "\"statistic\" is missing");
    if (!knownStatistic(statistic))
        return errorAnswer(404, "unknown_statistic", "no statistic is named \"" + statistic + "\"");
    if (start < 0) return errorAnswer(400, "bad_parameter", "\"start\" must be 0 or more");
    // The upper bound equals the default, so a request without "max" gets the largest page
    // allowed.
    if (max < 1 || max > 100)
        return errorAnswer(400, "bad_parameter", "\"max\" must be between 1 and 100");
    // Page and size are part of the key, for example "High Score", 0 and 100 joined by line
    // breaks. The name was checked above and the rest are digits, so two different requests cannot
    // share a key.
    std::string cacheKey = statistic + "\n" + std::to_string(start) + "\n" + std::to_string(max);
    auto now = std::chrono::steady_clock::now();
    // Only anonymous requests use the cache, since a signed-in answer contains that player's own
    // place and must not be shown to others.
    if (pageCacheMs_ > 0 && caller.empty()) {
        std::lock_guard lock(cacheMutex_);
        auto it = pages_.find(cacheKey);
        if (it != pages_.end() && now - it->second.at < std::chrono::milliseconds(pageCacheMs_))
            return {200, {}, it->second.text};
    }
    // The cache lock is not held during this read, so a slow store does not hold up requests for
    // cached pages. Two requests that miss together both read the store, and the later one's page
    // stays.
    BoardPage page = pageStore_->page(statistic, start, int(max));
    json entries = json::array();
    for (const BoardEntry& e : page.entries) {
        json row{{"position", e.position}, {"player_id", e.playerId}, {"value", e.value}};
        if (e.displayName) row["display_name"] = *e.displayName;
        entries.push_back(std::move(row));
    }
    json body{{"entries", std::move(entries)}, {"total", page.total}};
    if (!caller.empty()) {
        // Place and value come from the same store as the page. They are two separate reads, and
        // the player is left out unless both find something, as for someone without a score.
        auto position = pageStore_->rank(statistic, caller);
        auto value = pageStore_->best(statistic, caller);
        if (position && value) body["player"] = {{"position", *position}, {"value", *value}};
        return {200, std::move(body)};
    }
    if (pageCacheMs_ > 0) {
        std::lock_guard lock(cacheMutex_);
        if (pages_.size() > 10000) pages_.clear();  // pages nobody asks for again
        // The page's age counts from before the store was read, so time spent reading shortens its
        // life in the cache. The text is written out before the body is moved into the answer.
        pages_[cacheKey] = {now, body.dump()};
    }
    return {200, std::move(body)};
}

ApiAnswer LeaderboardService::setDisplayName(const std::string& authorization,
                                             const std::string& body, const std::string& address) {
    if (!byAddress_.allow(address))
        return errorAnswer(429, "rate_limited", "too many requests from this address; slow down");
    auto who = authenticate(signer_, byPlayer_, authorization);
    if (auto* a = std::get_if<ApiAnswer>(&who)) return *a;
    auto parsed = parseBody(body, {"display_name"});
    if (auto* a = std::get_if<ApiAnswer>(&parsed)) return *a;
    json& j = std::get<json>(parsed);
    if (auto a = needString(j, "display_name")) return *a;
    std::string name = j["display_name"];
    if (auto problem = displayNameProblem(name))
        return errorAnswer(422, "bad_display_name", "the display name is " + *problem);
    std::string playerId = std::get<std::string>(who);
    // Without this check the name would be stored for an id that has no player record.
    if (!store_.player(playerId))
        return errorAnswer(401, "bad_token", "the session token names no player");
    store_.setDisplayName(playerId, name);
    // An empty name that passed the check means no name; it is answered as null, matching the
    // store, which removes it.
    if (name.empty()) return {200, json{{"display_name", nullptr}}};
    return {200, json{{"display_name", name}}};
}

ApiAnswer LeaderboardService::submission(const std::string& authorization, const std::string& id,
                                         const std::string& address) {
    if (!byAddress_.allow(address))
        return errorAnswer(429, "rate_limited", "too many requests from this address; slow down");
    auto who = authenticate(signer_, byPlayer_, authorization);
    if (auto* a = std::get_if<ApiAnswer>(&who)) return *a;
    // The id comes from the request path, so the record may be absent or belong to somebody else.
    auto s = store_.submission(id);
    // Another player's submission is as unknown as one that never was.
    if (!s || s->playerId != std::get<std::string>(who))
        return errorAnswer(404, "unknown_submission", "no submission " + id + " of this player");
    json body{{"submission_id", s->id},
              {"name", s->statistic},
              {"value", s->value},
              {"status", s->status}};
    // The reason is empty while a submission is queued, and is then left out of the answer.
    if (!s->reason.empty()) body["reason"] = s->reason;
    return {200, body};
}

ApiAnswer LeaderboardService::health() {
    // Asked without a token and without spending any rate allowance, so frequent probes are not
    // answered with 429.
    if (!store_.healthy())
        return errorAnswer(503, "store_unavailable", "the score store is not reachable");
    return {200, json{{"status", "ok"}}};
}

}  // namespace qv::server
