// Any text as an input script: parsed or refused with a line number, never a crash or a hang.
#include <cstdlib>
#include <string_view>

#include "platform/headless/script.hpp"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto parsed = qv::parseScript(text);
    if (auto* inputs = std::get_if<std::vector<qv::ScriptInput>>(&parsed)) {
        // Whatever a script accepts, the run can turn into steps.
        for (const qv::ScriptInput& in : *inputs) (void)qv::frameForTime(in.time, 1000);
    } else if (std::get<qv::ScriptError>(parsed).line < 1) {
        std::abort();
    }
    return 0;
}
