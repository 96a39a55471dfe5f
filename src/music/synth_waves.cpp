/*
 * Fills the table that `sine` interpolates, computing in double before rounding to float.
 */
#include "music/synth_waves.hpp"

namespace qv::synth {

SineTable::SineTable() {
    for (int i = 0; i <= kSineTableSize; ++i) {
        values[std::size_t(i)] = float(std::sin(2.0 * 3.14159265358979323846 * i / kSineTableSize));
    }
}

}  // namespace qv::synth
