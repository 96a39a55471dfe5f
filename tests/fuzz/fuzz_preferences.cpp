// Any stored preferences, as another version, a damaged disk or a player's editing might leave
// them: the game reads them back on the home screen and in a game without crashing.
// Input: one "key value" a line; a value that reads as a whole number is stored as one.
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/session.hpp"
#include "platform/headless/replay.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ::setenv("QV_TEST", "1", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    if (size == 0) return 0;
    std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    qv::Recording r;
    r.screen = {1920, 1080};
    r.scene = data[0] & 1 ? "game" : "home";
    r.frames = 240;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        std::size_t space = line.find(' ');
        if (space == std::string_view::npos || space == 0) continue;
        qv::PrefEntry p;
        p.key = std::string(line.substr(0, space));
        std::string_view value = line.substr(space + 1);
        std::int32_t number = 0;
        auto got = std::from_chars(value.data(), value.data() + value.size(), number);
        if (got.ec == std::errc() && got.ptr == value.data() + value.size()) {
            p.intValue = number;
        } else {
            p.isText = true;
            p.textValue = std::string(value);
        }
        r.prefs.push_back(std::move(p));
    }
    static const std::filesystem::path file =
        std::filesystem::temp_directory_path() /
        ("qv_fuzz_prefs_" + std::to_string(::getpid()) + ".qvreplay");
    if (!qv::writeRecording(r, file)) std::abort();
    qv::RunOptions o;
    o.headless = true;
    o.replay = file;
    auto created = qv::Session::create(o, {}, false);
    if (auto* session = std::get_if<std::unique_ptr<qv::Session>>(&created)) {
        while ((*session)->step()) {
        }
        (*session)->finish();
    }
    return 0;
}
