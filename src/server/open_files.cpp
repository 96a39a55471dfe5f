/*
 * Reads and raises the process's open-files limit through getrlimit and setrlimit.
 */
#include "server/open_files.hpp"

#include <sys/resource.h>

namespace qv::server {

std::size_t openFilesLimit() {
    rlimit r{};
    if (getrlimit(RLIMIT_NOFILE, &r) != 0) return 1024;
    // An unlimited soft limit is given as 1048576.
    return r.rlim_cur == RLIM_INFINITY ? std::size_t(1) << 20 : std::size_t(r.rlim_cur);
}

std::size_t raiseOpenFilesLimit() {
    rlimit r{};
    if (getrlimit(RLIMIT_NOFILE, &r) == 0 && r.rlim_cur < r.rlim_max) {
        rlimit raised = r;
        raised.rlim_cur = r.rlim_max;
        setrlimit(RLIMIT_NOFILE, &raised);
    }
    // Read again, since setrlimit may have been refused.
    return openFilesLimit();
}

}  // namespace qv::server
