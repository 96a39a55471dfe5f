#pragma once
// Runs the game headless through the same session the command line uses, on an engine of its
// own as a fresh process would, and reads back its trace.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/session.hpp"
#include "support/trace_reader.hpp"

namespace qv::testing {

struct SessionRun {
    std::vector<std::string> trace;
    int status = -1;
};

// `atEnd` looks at the engine after the last step, while it still holds what the run kept.
inline SessionRun runSession(RunOptions o, const std::function<void(Engine&)>& atEnd = {}) {
    auto created = Session::create(o, {}, false);
    if (auto* code = std::get_if<int>(&created)) return {{}, *code};
    auto& session = *std::get<std::unique_ptr<Session>>(created);
    while (session.step()) {
    }
    if (atEnd) atEnd(session.engine());
    SessionRun r;
    r.status = session.finish();
    r.trace = readLines(*o.trace);
    return r;
}

// A folder of its own for one test, removed afterwards.
struct TempDir {
    std::filesystem::path path;
    explicit TempDir(const std::string& name)
        : path(std::filesystem::temp_directory_path() /
               ("qv_" + name + "_" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::filesystem::path write(const std::string& file, const std::string& text) const {
        std::ofstream(path / file) << text;
        return path / file;
    }
};

}  // namespace qv::testing
