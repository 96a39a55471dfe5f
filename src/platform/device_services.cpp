/*
 * Turns a share result into its word and back; parsing compares against the words the first
 * function returns, so both directions share one spelling.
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
    // Matching is exact: "Shared" gives nullopt, not Unknown.
    return std::nullopt;
}

}  // namespace qv
