#include "gamecore/process_value_resets.hpp"

#include <vector>

namespace qv {

namespace {
// A function's static: made on first use, so it is there for every static initializer.
std::vector<ProcessValueResets::Reset>& resets() {
    static std::vector<ProcessValueResets::Reset> list;
    return list;
}
}  // namespace

bool ProcessValueResets::add(Reset reset) {
    resets().push_back(reset);
    return true;
}

void ProcessValueResets::runAll() {
    for (Reset r : resets()) r();
}

}  // namespace qv
