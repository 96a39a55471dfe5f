#include "platform/backend/backend_answer_codec.hpp"

#include <nlohmann/json.hpp>

namespace qv {

using json = nlohmann::json;

std::string encodeBackendAnswer(const BackendAnswer& a) {
    json j;
    j["id"] = a.id;
    j["ok"] = a.ok;
    if (!a.ok) {
        j["kind"] =
            a.error.kind == BackendService::Error::Kind::Refused ? "refused" : "unreachable";
        j["report"] = a.error.report;
    }
    if (!a.playerId.empty()) j["player_id"] = a.playerId;
    if (!a.ticket.empty()) j["ticket"] = a.ticket;
    if (!a.entries.empty()) {
        json rows = json::array();
        for (const BackendService::Entry& e : a.entries) {
            json r = {{"position", e.position}, {"player_id", e.playerId}, {"value", e.value}};
            if (e.hasDisplayName) r["display_name"] = e.displayName;
            rows.push_back(std::move(r));
        }
        j["entries"] = std::move(rows);
    }
    if (a.total >= 0) j["total"] = a.total;
    if (a.player) j["player"] = {{"position", a.player->position}, {"value", a.player->value}};
    // Invalid UTF-8 from a service is replaced, never a reason to lose the answer.
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::optional<BackendAnswer> decodeBackendAnswer(std::string_view text) {
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    try {
        BackendAnswer a;
        a.id = j.at("id").get<std::uint64_t>();
        a.ok = j.at("ok").get<bool>();
        if (!a.ok) {
            a.error.kind = j.value("kind", "") == "refused"
                               ? BackendService::Error::Kind::Refused
                               : BackendService::Error::Kind::Unreachable;
            a.error.report = j.value("report", "");
        }
        a.playerId = j.value("player_id", "");
        a.ticket = j.value("ticket", "");
        if (auto rows = j.find("entries"); rows != j.end()) {
            for (const json& r : *rows) {
                BackendService::Entry e;
                e.position = r.at("position").get<int>();
                e.playerId = r.at("player_id").get<std::string>();
                e.value = r.at("value").get<std::int64_t>();
                if (auto name = r.find("display_name"); name != r.end() && name->is_string()) {
                    e.displayName = name->get<std::string>();
                    e.hasDisplayName = true;
                }
                a.entries.push_back(std::move(e));
            }
        }
        // Recordings made before the board's size travelled have neither.
        a.total = j.value("total", std::int64_t(-1));
        if (auto player = j.find("player"); player != j.end())
            a.player = BackendService::Standing{player->at("position").get<std::int64_t>(),
                                                player->at("value").get<std::int64_t>()};
        return a;
    } catch (const json::exception&) {
        return std::nullopt;
    }
}

}  // namespace qv
