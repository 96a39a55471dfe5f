/*
 * Turns share results and submission statuses into fixed words and back. Each parser tries its
 * listed values through the matching name function, so a word is spelled in one place. A new
 * enumerator needs both a case and an entry in the parser's list, or its word will not parse.
 */
#include "platform/device_services.hpp"

namespace qv {

const char* shareResultName(ShareService::Result result) {
    switch (result) {
        case ShareService::Result::Shared:
            return "shared";
        case ShareService::Result::NotShared:
            return "not_shared";
        case ShareService::Result::Unknown:
            break;
    }
    return "unknown";
}

std::optional<ShareService::Result> parseShareResult(std::string_view word) {
    for (auto r : {ShareService::Result::Unknown, ShareService::Result::Shared,
                   ShareService::Result::NotShared})
        if (word == shareResultName(r)) return r;
    // Matching is exact, so "Shared" with a capital gives nullopt, which differs from a parsed
    // Unknown.
    return std::nullopt;
}

const char* submissionStatusName(BackendService::Submission::Status status) {
    using Status = BackendService::Submission::Status;
    switch (status) {
        case Status::Queued:
            return "queued";
        case Status::Accepted:
            return "accepted";
        case Status::Unchanged:
            return "unchanged";
        case Status::Replaced:
            return "replaced";
        case Status::Rejected:
            return "rejected";
    }
    // Reached only by a value outside the enum; the parser does not accept this word.
    return "?";
}

std::optional<BackendService::Submission::Status> parseSubmissionStatus(std::string_view word) {
    using Status = BackendService::Submission::Status;
    for (auto s :
         {Status::Queued, Status::Accepted, Status::Unchanged, Status::Replaced, Status::Rejected})
        if (word == submissionStatusName(s)) return s;
    return std::nullopt;
}

}  // namespace qv
