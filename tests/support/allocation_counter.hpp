#pragma once

namespace qv {

// How many times the program has called operator new so far. A test program that links
// support/allocation_counter.cpp replaces the global operator new to count, so a test can tell
// whether a stretch of code allocates: compare the count before and after.
long allocationCount();

}  // namespace qv
