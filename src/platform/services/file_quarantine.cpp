#include "platform/services/file_quarantine.hpp"

#include <array>
#include <string_view>
#include <system_error>

#include "platform/services/utc_time.hpp"

namespace qv {
namespace {

constexpr std::array<std::string_view, 3> kCompanions = {"-wal", "-shm", "-journal"};

std::filesystem::path withSuffix(const std::filesystem::path& file, std::string_view suffix) {
    std::filesystem::path result = file;
    result += suffix;
    return result;
}

// rename() replaces an existing target, so a name is only used when nothing of it is there.
bool nameIsFree(const std::filesystem::path& name) {
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(name, ec))) return false;
    for (std::string_view companion : kCompanions) {
        if (std::filesystem::exists(
                std::filesystem::symlink_status(withSuffix(name, companion), ec)))
            return false;
    }
    return true;
}

}  // namespace

std::optional<std::filesystem::path> moveFileAside(const std::filesystem::path& file,
                                                   std::int64_t unixSeconds, std::string& error) {
    const std::filesystem::path base =
        withSuffix(withSuffix(file, ".corrupt-"), formatUtcCompact(unixSeconds));
    std::filesystem::path target = base;
    for (int counter = 2; !nameIsFree(target); ++counter) {
        if (counter > 1000) {
            error = "no free name beside it";
            return std::nullopt;
        }
        target = withSuffix(withSuffix(base, "-"), std::to_string(counter));
    }

    std::error_code ec;
    std::filesystem::rename(file, target, ec);
    if (ec) {
        error = ec.message();
        return std::nullopt;
    }
    // A journal left beside the fresh database would be replayed into it, so one that cannot
    // move goes away rather than stay.
    for (std::string_view companion : kCompanions) {
        const std::filesystem::path from = withSuffix(file, companion);
        if (!std::filesystem::exists(std::filesystem::symlink_status(from, ec))) continue;
        std::filesystem::rename(from, withSuffix(target, companion), ec);
        if (ec) std::filesystem::remove(from, ec);
    }
    return target;
}

}  // namespace qv
