// Any text as a recording: read or refused naming the line. What is read is written again and
// must read back the same: the game never writes a value it would refuse to read.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/headless/replay.hpp"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto parsed = qv::parseRecording(text, "fuzz");
    auto* r = std::get_if<qv::Recording>(&parsed);
    if (!r) {
        if (std::get<std::string>(parsed).rfind("fuzz", 0) != 0) std::abort();
        return 0;
    }
    static const std::filesystem::path file =
        std::filesystem::temp_directory_path() /
        ("qv_fuzz_recording_" + std::to_string(::getpid()) + ".qvreplay");
    if (!qv::writeRecording(*r, file)) std::abort();
    auto again = qv::readRecording(file);
    auto* back = std::get_if<qv::Recording>(&again);
    if (!back || back->seed != r->seed || back->frames != r->frames ||
        back->inputs.size() != r->inputs.size() || back->prefs != r->prefs ||
        back->scene != r->scene || back->language != r->language)
        std::abort();
    return 0;
}
