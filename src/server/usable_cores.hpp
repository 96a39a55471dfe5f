#pragma once

namespace qv::server {

// The cores this process may run on: those of its CPU affinity (taskset, a cgroup's cpuset, a
// unit's CPUAffinity=), else all the machine has; at least 1. A thread per core of the machine
// when the process may use only a few of them makes threads wait for each other's time slices.
int usableCores();

}  // namespace qv::server
