#include "platform/services/device_id.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <random>

#include "platform/services/log.hpp"

namespace qv {

namespace {

// `words` 32-bit words of hexadecimal digits.
std::string freshId(int words = 4) {
    std::random_device device;  // the kernel's random source, not the game's seeded generator
    std::string id;
    const char* digits = "0123456789abcdef";
    for (int i = 0; i < words; ++i) {
        std::uint32_t word = device();
        for (int j = 0; j < 8; ++j, word >>= 4) id += digits[word & 15];
    }
    return id;
}

bool allHex(std::string_view text, std::size_t length) {
    if (text.size() != length) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// Writes the id beside its final name and renames it over, so a crash leaves either no file or
// a whole one; the folder is synced so the name survives a power cut too. The file is made
// with `mode` from the start, so a secret is never readable by others, not even for a moment.
bool writeAtomically(const std::filesystem::path& file, const std::string& id, mode_t mode = 0644) {
    std::filesystem::path temp = file;
    temp += ".tmp";
    ::unlink(temp.c_str());  // a temporary file left by a crash keeps its own mode
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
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
    return allHex(id, 32);
}

bool looksLikeInstallSecret(std::string_view secret) {
    return allHex(secret, 64);
}

std::string secretForThisRunOnly() {
    return freshId(8);
}

InstallSecret installSecretFor(const std::filesystem::path& dataDir, bool mayWrite, Log& log) {
    std::filesystem::path file = dataDir / kInstallSecretFileName;
    {
        std::ifstream in(file);
        std::string secret;
        if (in && std::getline(in, secret) && looksLikeInstallSecret(secret)) {
            // A folder copied by hand may have opened the file to everyone: only its owner may
            // read a sign-in.
            if (mayWrite) ::chmod(file.c_str(), 0600);
            return {secret, true};
        }
    }
    if (!mayWrite) return {secretForThisRunOnly(), false};
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    std::string secret = secretForThisRunOnly();
    if (!writeAtomically(file, secret, 0600)) {
        log.error("cannot write the install secret file " + file.string() +
                  "; this run signs in as a new player");
        return {secret, false};
    }
    return {secret, true};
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
