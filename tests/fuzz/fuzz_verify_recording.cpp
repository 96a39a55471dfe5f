// Any text as a submitted recording, played again as a verifier plays it: in the server's own
// process, so nothing a recording holds may crash it, hang it or leak. Every input ends in a
// verdict; one that is refused says why. The budget is smaller than the server's (two minutes
// of play instead of six hours) so that each input takes milliseconds; the inputs that matter
// are the odd ones (screens, step rates, preferences, inputs at odd steps), not long ones.
#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/headless/replay.hpp"
#include "ranking/verify_recording.hpp"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    // Claimed by the install the recording names, so that a readable one is played.
    std::string device;
    auto header = qv::parseRecording(text, "fuzz");
    if (auto* r = std::get_if<qv::Recording>(&header)) device = r->deviceId;
    const qv::ranking::VerifyLimits limits{2 * 60 * 60, std::chrono::seconds(10)};
    qv::ranking::Verdict v = qv::ranking::verifyRecording(text, {device, 1}, limits);
    if (!v.verified && v.reason.empty()) std::abort();
    return 0;
}
