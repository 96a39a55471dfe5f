/*
 * Counts the cores in the kernel's affinity mask, with the machine's core count as the fallback.
 */
#include "server/usable_cores.hpp"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace qv::server {

int usableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
    // hardware_concurrency() may return 0 when it cannot tell.
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace qv::server
