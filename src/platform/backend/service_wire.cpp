/*
 * Turns each back-end request into an HTTP method, path, query and JSON body, and turns the status
 * and body that come back into the game's answer. The two directions share no state of their own:
 * the caller passes in the session token, which a sign-in's answer fills and a 401 empties.
 * Building a request never touches the token and only marks the calls that need a player. Answers
 * are sorted first by status and then by the kind of call, and JSON that lacks what the call needs
 * becomes "unreachable", not an exception.
 */
#include "platform/backend/service_wire.hpp"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

namespace qv {

using json = nlohmann::json;
using Kind = BackendService::Error::Kind;

namespace {

// Text that is not valid UTF-8 gets replacement characters here. The library's default is to
// throw, and wireRequest catches nothing.
std::string dump(const json& j) {
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

// A path segment as the service wrote it, with anything but letters, digits and "-._~"
// percent-encoded: a number from an answer never changes which path is asked.
std::string pathSegment(std::string_view text) {
    std::string out;
    // Unsigned, because std::isalnum is undefined for negative values and the shift below must
    // give an index from 0 to 15.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += char(c);
        } else {
            static constexpr char hex[] = "0123456789ABCDEF";
            // For example "/" is 0x2F: the high half gives "2" and the low half 15 gives "F", so
            // it goes out as "%2F".
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// A submission's number, which the service writes as text ("17") and might write as a number.
std::string submissionNumber(const json& j, const char* key) {
    auto found = j.find(key);
    // A missing key, and below a value of another type such as null or 17.5, gives an empty
    // string; the caller decides whether that matters.
    if (found == j.end()) return {};
    if (found->is_string()) return found->get<std::string>();
    if (found->is_number_integer()) return std::to_string(found->get<std::int64_t>());
    return {};
}

BackendAnswer failure(std::uint64_t id, Kind kind, std::string report) {
    BackendAnswer a;
    a.id = id;
    a.error = {kind, std::move(report)};
    return a;
}

}  // namespace

BackendAnswer unreachableAnswer(std::uint64_t id, std::string report) {
    return failure(id, Kind::Unreachable, std::move(report));
}

WireRequest wireRequest(const BackendRequest& r) {
    WireRequest w;
    switch (r.call) {
        case BackendRequest::Call::SignIn:
            w.method = "POST";
            w.path = "/v1/sign-in";
            {
                json body{{"install_secret", r.text}};
                // The old id goes out only when the sign-in has to prove it and there is one.
                if (r.proveInstallId && !r.installId.empty()) body["previous_id"] = r.installId;
                w.body = dump(body);
            }
            break;
        case BackendRequest::Call::UpdateStatistic:
            w.method = "POST";
            w.path = "/v1/statistics";
            {
                json body{{"name", r.text}, {"value", r.value}, {"recording", r.recording}};
                if (!r.ticket.empty()) body["ticket"] = r.ticket;
                w.body = dump(body);
            }
            w.needsPlayer = true;
            break;
        case BackendRequest::Call::GetLeaderboard:
            w.method = "GET";
            w.path = "/v1/leaderboard";
            // These values stay plain text, unlike the path segment of a submission, which is
            // encoded here. needsPlayer stays false, so a board can be read before any sign-in.
            w.query = {{"statistic", r.text},
                       {"start", std::to_string(r.startPosition)},
                       {"max", std::to_string(r.maxResults)}};
            break;
        case BackendRequest::Call::NewGame:
            w.method = "POST";
            w.path = "/v1/games";
            w.body = "{}";
            w.needsPlayer = true;
            break;
        case BackendRequest::Call::GetSubmission:
            w.method = "GET";
            w.path = "/v1/submissions/" + pathSegment(r.text);
            w.needsPlayer = true;
            break;
        case BackendRequest::Call::UpdateDisplayName:
            w.method = "PUT";
            w.path = "/v1/display-name";
            w.body = dump({{"display_name", r.text}});
            w.needsPlayer = true;
            break;
    }
    return w;
}

BackendAnswer wireAnswer(const BackendRequest& request, long status, const std::string& body,
                         const std::string& where, std::string& token) {
    const std::uint64_t id = request.id;
    std::string said = "HTTP " + std::to_string(status) + " from " + where + ": " + body;
    // With the token empty, ServiceSession::holdBack keeps back the requests that need a player
    // until a sign-in fills it again.
    if (status == 401) token.clear();
    // Must come before the range test below, which would turn 408 and 429 into refusals: 429 is
    // worth another try, while 404 is final.
    if (status >= 500 || status == 401 || status == 408 || status == 429)
        return failure(id, Kind::Unreachable, said);
    if (status < 200 || status >= 300) return failure(id, Kind::Refused, said);
    // Filled in step by step from here. Each later failure returns a new answer, so a half-filled
    // one never gets out.
    BackendAnswer a;
    a.id = id;
    a.ok = true;
    // Returns before parsing, so a name change succeeds whatever its body holds, even nothing.
    if (request.call == BackendRequest::Call::UpdateDisplayName) return a;
    // Parsing does not throw here: bad JSON gives a discarded value, which is no object and makes
    // each at() below throw into the catch.
    json j = json::parse(body, nullptr, false);
    try {
        if (request.call == BackendRequest::Call::UpdateStatistic ||
            request.call == BackendRequest::Call::GetSubmission) {
            // An update the service took without saying more is taken for good, as a service
            // that plays no recording again answers.
            std::string word = j.is_object() ? j.value("status", "") : "";
            if (word.empty() && request.call == BackendRequest::Call::UpdateStatistic) return a;
            // From here to the end of this block `status` is the submission's status and hides the
            // HTTP one.
            auto status = parseSubmissionStatus(word);
            // A word this game does not know yet is no verdict: the best waits.
            if (!status)
                return failure(id, Kind::Unreachable, "unknown submission status: " + said);
            a.submission.status = *status;
            a.submission.id = submissionNumber(j, "submission_id");
            a.submission.replaced = submissionNumber(j, "replaced");
            if (auto reason = j.find("reason"); reason != j.end() && reason->is_string())
                a.submission.reason = reason->get<std::string>();
            // A queued submission without a number could never be asked about.
            if (*status == BackendService::Submission::Status::Queued && a.submission.id.empty())
                return failure(id, Kind::Unreachable,
                               "a queued submission without a number: " + said);
            // Runs after the queued check, so a queued answer has to bring its own number, while a
            // settled one may borrow the number that was asked about.
            if (request.call == BackendRequest::Call::GetSubmission && a.submission.id.empty())
                a.submission.id = request.text;
            return a;
        }
        if (request.call == BackendRequest::Call::SignIn) {
            a.playerId = j.at("player_id").get<std::string>();
            // Read last: when either field is missing or no string, at() or get() throws before
            // the assignment and the caller's token stays as it was.
            token = j.at("token").get<std::string>();
            return a;
        }
        if (request.call == BackendRequest::Call::NewGame) {
            a.ticket = j.at("ticket").get<std::string>();
            return a;
        }
        // One row without its position, player or value throws and drops the whole page.
        for (const json& row : j.at("entries")) {
            BackendService::Entry e;
            e.position = row.at("position").get<int>();
            e.playerId = row.at("player_id").get<std::string>();
            e.value = row.at("value").get<std::int64_t>();
            if (auto name = row.find("display_name"); name != row.end() && name->is_string()) {
                e.displayName = name->get<std::string>();
                e.hasDisplayName = true;
            }
            a.entries.push_back(std::move(e));
        }
        // A service may leave out the board's size and the reader's place: they only add.
        if (auto total = j.find("total"); total != j.end() && total->is_number_integer())
            a.total = std::max<std::int64_t>(-1, total->get<std::int64_t>());
        // The place counts only with both numbers present; otherwise the player stays unset and
        // the page is still good.
        if (auto player = j.find("player"); player != j.end() && player->is_object()) {
            auto position = player->find("position"), value = player->find("value");
            if (position != player->end() && position->is_number_integer() &&
                value != player->end() && value->is_number_integer())
                a.player = BackendService::Standing{position->get<std::int64_t>(),
                                                    value->get<std::int64_t>()};
        }
        return a;
    } catch (const json::exception&) {
        // Reported as unreachable and not refused, so a garbled answer does not settle the request
        // for good.
        return failure(id, Kind::Unreachable, "unreadable answer: " + said);
    }
}

}  // namespace qv
