// Any command line (arguments separated by newlines): options or an exit status of 0 or 2.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/options.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // --help and the error messages would flood the fuzzer's own output.
    int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    std::vector<std::string> words{"quorvane"};
    std::string word;
    for (std::size_t i = 0; i < size; ++i) {
        char c = char(data[i]);
        if (c == '\n') {
            words.push_back(word);
            word.clear();
        } else if (c != '\0') {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(word);
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    auto parsed = qv::parseOptions(int(words.size()), argv.data());
    if (auto* status = std::get_if<int>(&parsed)) {
        if (*status != 0 && *status != 2) std::abort();
        return 0;
    }
    const qv::RunOptions& o = std::get<qv::RunOptions>(parsed);
    // What the parser lets through is in range.
    if (o.fps < 10 || o.fps > 1000 || o.screen.width < 16 || o.screen.width > 16384 ||
        o.screen.height < 16 || o.screen.height > 16384 || (o.seconds && !(*o.seconds > 0)))
        std::abort();
    return 0;
}
