/*
 * Guards a folder with a non-blocking flock on a file inside it; the open descriptor carries the
 * lock, so closing it lets go.
 */
#include "platform/services/data_folder_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace qv {

DataFolderLock::~DataFolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

DataFolderLock::Outcome DataFolderLock::take(const std::filesystem::path& folder) {
    // Asking again while holding a lock reports Held without looking at `folder`.
    if (fd_ >= 0) return Outcome::Held;
    const std::filesystem::path file = folder / fileName;
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return Outcome::Unavailable;
    int result;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        // Read before close, which may change errno.
        const bool taken = errno == EWOULDBLOCK;
        ::close(fd);
        return taken ? Outcome::TakenByAnother : Outcome::Unavailable;
    }
    fd_ = fd;
    return Outcome::Held;
}

bool folderWritable(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // Adding or removing files needs search permission as well as write.
    return !ec && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

}  // namespace qv
