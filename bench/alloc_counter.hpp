#pragma once
// Counts every heap allocation of the program through a replaced global operator new. Include
// alloc_counter.cpp in exactly one program that wants the count.
#include <atomic>
#include <cstddef>

namespace qv::bench {
extern std::atomic<std::size_t> allocations;
}
