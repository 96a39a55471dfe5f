// Any bytes as a display name: judged good or refused with a reason, never a crash.
#include <cstdlib>
#include <string_view>

#include "ranking/display_name.hpp"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    std::string_view name(reinterpret_cast<const char*>(data), size);
    auto problem = qv::ranking::displayNameProblem(name);
    // A good name is at most 25 user-perceived characters, and one of them may be a letter
    // with any number of marks on it, so a good name has no bound in bytes to check here.
    if (problem && problem->empty()) std::abort();
    return 0;
}
