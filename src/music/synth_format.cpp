/*
 * Maps note numbers to hertz in equal temperament: 81 gives 440 * 2 = 880.
 */
#include "music/synth_format.hpp"

#include <cmath>

namespace qv::synth {

float noteFrequency(float note) {
    return 440.0f * std::exp2((note - 69.0f) / 12.0f);
}

}  // namespace qv::synth
