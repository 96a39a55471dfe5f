// Any bytes as a display name: judged good or refused with a reason, never a crash.
#include <cstdlib>
#include <string_view>

#include "server/display_name.hpp"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    std::string_view name(reinterpret_cast<const char*>(data), size);
    auto problem = qv::server::displayNameProblem(name);
    // A name of more bytes than 25 four-byte characters can never be good.
    if (!problem && size > 4 * qv::server::kMaxDisplayNameCharacters) std::abort();
    if (problem && problem->empty()) std::abort();
    return 0;
}
