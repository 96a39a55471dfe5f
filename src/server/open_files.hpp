#pragma once
#include <cstddef>

namespace qv::server {

// Raises the process's limit on open files (each connection is one) from its soft value to
// the hard one the system allows, and gives the limit now in force.
std::size_t raiseOpenFilesLimit();

// The open-files limit in force.
std::size_t openFilesLimit();

}  // namespace qv::server
