/*
 * Turns a back-end answer into one line of JSON and back. Both directions share the same keys, and
 * the encoder leaves out what is empty, so the decoder has to supply the matching default for a
 * missing key. Where a required key is missing, the library throws and the decoder gives up the
 * whole answer rather than return half of it.
 */
#include "platform/backend/backend_answer_codec.hpp"

#include <algorithm>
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
        if (a.error.retryAfter > 0) j["retry_after"] = a.error.retryAfter;
    }
    if (!a.playerId.empty()) j["player_id"] = a.playerId;
    if (!a.ticket.empty()) j["ticket"] = a.ticket;
    if (!a.entries.empty()) {
        json rows = json::array();
        for (const BackendService::Entry& e : a.entries) {
            json r = {{"position", e.position}, {"player_id", e.playerId}, {"value", e.value}};
            // The flag decides, not the text, so a name that is set but empty still travels and
            // stays distinct from no name.
            if (e.hasDisplayName) r["display_name"] = e.displayName;
            rows.push_back(std::move(r));
        }
        j["entries"] = std::move(rows);
    }
    // Zero is a real size and is written; a negative total means unknown, and the decoder restores
    // it as -1.
    if (a.total >= 0) j["total"] = a.total;
    if (a.player) j["player"] = {{"position", a.player->position}, {"value", a.player->value}};
    // A submission's fate; an accepted one without a number (and every other answer) says
    // nothing, as answers did before submissions were asked about.
    const BackendService::Submission& sub = a.submission;
    if (sub.status != BackendService::Submission::Status::Accepted || !sub.id.empty()) {
        j["status"] = submissionStatusName(sub.status);
        if (!sub.id.empty()) j["submission_id"] = sub.id;
        if (!sub.replaced.empty()) j["replaced"] = sub.replaced;
        if (!sub.reason.empty()) j["reason"] = sub.reason;
    }
    // Invalid UTF-8 from a service is replaced, never a reason to lose the answer.
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::optional<BackendAnswer> decodeBackendAnswer(std::string_view text) {
    // With exceptions off, malformed text gives a discarded value instead of throwing. The object
    // check is needed as well, because valid JSON such as 42 has no keys to read.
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
            // A delay that is not a number is ignored instead of failing the answer, and a
            // negative one is raised to zero, so -5 reads as 0.
            if (auto after = j.find("retry_after"); after != j.end() && after->is_number())
                a.error.retryAfter = std::max(0.0, after->get<double>());
        }
        a.playerId = j.value("player_id", "");
        a.ticket = j.value("ticket", "");
        if (auto rows = j.find("entries"); rows != j.end()) {
            // One row without its position, player or value throws and drops the whole answer, so
            // a page is not silently shortened.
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
        // Recordings made before submissions were asked about have no status: the service's
        // yes was final then.
        if (auto status = j.find("status"); status != j.end()) {
            auto known = parseSubmissionStatus(status->get<std::string>());
            // An unknown status drops the whole answer, so a fate the game cannot name is not
            // mistaken for the default one.
            if (!known) return std::nullopt;
            a.submission.status = *known;
        }
        a.submission.id = j.value("submission_id", "");
        a.submission.replaced = j.value("replaced", "");
        a.submission.reason = j.value("reason", "");
        // Recordings made before the board's size travelled have neither.
        a.total = j.value("total", std::int64_t(-1));
        if (auto player = j.find("player"); player != j.end())
            a.player = BackendService::Standing{player->at("position").get<std::int64_t>(),
                                                player->at("value").get<std::int64_t>()};
        return a;
    } catch (const json::exception&) {
        // Only the library's own exceptions end here; others, such as a failed allocation, pass on
        // to the caller.
        return std::nullopt;
    }
}

}  // namespace qv
