#include "platform/services/device_id.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <random>

#include "platform/services/log.hpp"

namespace qv {

namespace {

std::string freshId() {
    std::random_device device;  // the kernel's random source, not the game's seeded generator
    std::string id;
    const char* digits = "0123456789abcdef";
    for (int i = 0; i < 4; ++i) {
        std::uint32_t word = device();
        for (int j = 0; j < 8; ++j, word >>= 4) id += digits[word & 15];
    }
    return id;
}

// Writes the id beside its final name and renames it over, so a crash leaves either no file or
// a whole one; the folder is synced so the name survives a power cut too.
bool writeAtomically(const std::filesystem::path& file, const std::string& id) {
    std::filesystem::path temp = file;
    temp += ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    std::string line = id + "\n";
    bool ok = ::write(fd, line.data(), line.size()) == ssize_t(line.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok || std::rename(temp.c_str(), file.c_str()) != 0) return false;
    int dir = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace

bool looksLikeDeviceId(std::string_view id) {
    if (id.size() != 32) return false;
    for (char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

std::string deviceIdFor(const std::filesystem::path& dataDir, Log& log) {
    std::filesystem::path file = dataDir / kDeviceIdFileName;
    {
        std::ifstream in(file);
        std::string id;
        if (in && std::getline(in, id) && looksLikeDeviceId(id)) return id;
    }
    // Missing or damaged (a half-written file from an older crash): this install gets a new id.
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    std::string id = freshId();
    if (!writeAtomically(file, id)) {
        log.error("cannot write the device id file " + file.string());
        return {};
    }
    return id;
}

}  // namespace qv
