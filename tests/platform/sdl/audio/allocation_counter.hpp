#pragma once

namespace qv::synth::test {

// How many times the program has called operator new so far. The test program replaces the
// global operator new to count, so a test can tell whether a piece of code allocates.
long allocationCount();

}  // namespace qv::synth::test
