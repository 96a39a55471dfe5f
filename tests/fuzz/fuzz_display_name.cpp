// Any bytes as a display name: judged good or refused with a reason, never a crash.
#include <cstdlib>
#include <string_view>

#include "ranking/display_name.hpp"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    std::string_view name(reinterpret_cast<const char*>(data), size);
    auto problem = qv::ranking::displayNameProblem(name);
    // A name of more bytes than 25 four-byte characters can never be good.
    if (!problem && size > 4 * qv::ranking::kMaxDisplayNameCharacters) std::abort();
    if (problem && problem->empty()) std::abort();
    return 0;
}
