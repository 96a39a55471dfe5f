#include "ranking/board_requests.hpp"

#include <charconv>
#include <set>

#include "platform/headless/replay.hpp"
#include "ranking/display_name.hpp"

namespace qv::ranking {

using nlohmann::json;

ApiAnswer errorAnswer(int status, const std::string& code, const std::string& message) {
    return {status, json{{"error", code}, {"message", message}}};
}

namespace {

// The body as a JSON object with only the given fields, or the error that refuses it.
std::variant<json, ApiAnswer> parseBody(const std::string& body,
                                        const std::set<std::string>& allowed) {
    json j = json::parse(body, nullptr, false);
    if (j.is_discarded()) return errorAnswer(400, "bad_json", "the body is not valid JSON");
    if (!j.is_object()) return errorAnswer(400, "bad_json", "the body must be a JSON object");
    for (auto it = j.begin(); it != j.end(); ++it)
        if (!allowed.count(it.key()))
            return errorAnswer(400, "unknown_field", "unknown field \"" + it.key() + "\"");
    return j;
}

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
    for (unsigned char c : id)
        if (c <= 0x20 || c >= 0x7f) return false;
    return true;
}

}  // namespace

std::variant<Player, ApiAnswer> BoardRequests::signIn(const std::string& body) {
    auto parsed = parseBody(body, {"custom_id"});
    if (auto* a = std::get_if<ApiAnswer>(&parsed)) return *a;
    json& j = std::get<json>(parsed);
    if (auto a = needString(j, "custom_id")) return *a;
    std::string customId = j["custom_id"];
    if (!goodCustomId(customId))
        return errorAnswer(400, "bad_custom_id",
                           "\"custom_id\" must be 1 to 100 visible ASCII characters");
    return store_.signIn(customId);
}

ApiAnswer BoardRequests::updateStatistic(const std::string& playerId, const std::string& body) {
    auto parsed = parseBody(body, {"name", "value", "recording"});
    if (auto* a = std::get_if<ApiAnswer>(&parsed)) return *a;
    json& j = std::get<json>(parsed);
    if (auto a = needString(j, "name")) return *a;
    if (!j.contains("value")) return errorAnswer(400, "missing_field", "\"value\" is missing");
    if (!j["value"].is_number_integer())
        return errorAnswer(400, "bad_field", "\"value\" must be a whole number");
    if (auto a = needString(j, "recording")) return *a;
    std::string name = j["name"];
    if (!knownStatistic(name))
        return errorAnswer(404, "unknown_statistic", "no statistic is named \"" + name + "\"");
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
    auto header = parseRecording(recording, "recording");
    if (auto* error = std::get_if<std::string>(&header))
        return errorAnswer(422, "bad_recording", *error);
    auto player = store_.player(playerId);
    if (!player) return errorAnswer(401, "bad_token", "the session token names no player");
    if (std::get<Recording>(header).deviceId != player->customId)
        return errorAnswer(403, "foreign_recording",
                           "the recording was made by another install than the signed-in one");
    auto best = store_.best(name, playerId);
    if (best && value <= *best)
        return {200, json{{"status", "unchanged"},
                          {"message", "not above the player's best of " + std::to_string(*best)},
                          {"best", *best}}};
    std::string id = store_.enqueue(playerId, name, value, recording);
    return {202, json{{"status", "queued"},
                      {"submission_id", id},
                      {"message", "the score counts once its game has been played again"}}};
}

std::variant<PageQuery, ApiAnswer> BoardRequests::pageQuery(
    const std::multimap<std::string, std::string>& query) {
    PageQuery q;
    std::int64_t max = 100;
    for (const auto& [key, value] : query) {
        if (key == "statistic") {
            q.statistic = value;
        } else if (key == "start" || key == "max") {
            std::int64_t n = 0;
            auto r = std::from_chars(value.data(), value.data() + value.size(), n);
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
    json entries = json::array();
    for (const BoardEntry& e : page.entries) {
        json row{{"position", e.position}, {"player_id", e.playerId}, {"value", e.value}};
        if (e.displayName) row["display_name"] = *e.displayName;
        entries.push_back(std::move(row));
    }
    json body{{"entries", std::move(entries)}, {"total", page.total}};
    if (!caller.empty()) {
        auto position = from.rank(q.statistic, caller);
        auto value = from.best(q.statistic, caller);
        if (position && value) body["player"] = {{"position", *position}, {"value", *value}};
    }
    return body;
}

ApiAnswer BoardRequests::setDisplayName(const std::string& playerId, const std::string& body) {
    auto parsed = parseBody(body, {"display_name"});
    if (auto* a = std::get_if<ApiAnswer>(&parsed)) return *a;
    json& j = std::get<json>(parsed);
    if (auto a = needString(j, "display_name")) return *a;
    std::string name = j["display_name"];
    if (auto problem = displayNameProblem(name))
        return errorAnswer(422, "bad_display_name", "the display name is " + *problem);
    if (!store_.player(playerId))
        return errorAnswer(401, "bad_token", "the session token names no player");
    store_.setDisplayName(playerId, name);
    if (name.empty()) return {200, json{{"display_name", nullptr}}};
    return {200, json{{"display_name", name}}};
}

ApiAnswer BoardRequests::submission(const std::string& playerId, const std::string& id) {
    auto s = store_.submission(id);
    if (!s || s->playerId != playerId)
        return errorAnswer(404, "unknown_submission", "no submission " + id + " of this player");
    json body{{"submission_id", s->id},
              {"name", s->statistic},
              {"value", s->value},
              {"status", s->status}};
    if (!s->reason.empty()) body["reason"] = s->reason;
    return {200, body};
}

ApiAnswer BoardRequests::health() {
    if (!store_.healthy())
        return errorAnswer(503, "store_unavailable", "the score store is not reachable");
    return {200, json{{"status", "ok"}}};
}

}  // namespace qv::ranking
