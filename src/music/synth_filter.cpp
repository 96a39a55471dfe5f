#include "music/synth_filter.hpp"

#include <algorithm>
#include <cmath>

#include "music/synth_format.hpp"

namespace qv::synth {

void Filter::set(float cutoffHz, float resonance) {
    // Above ~0.45 of the sample rate tan() blows up; the ear does not miss what lies beyond.
    float cutoff = std::clamp(cutoffHz, 20.0f, 0.45f * kSampleRate);
    float g = std::tan(kPi * cutoff / kSampleRate);
    k_ = 2.0f - 2.0f * std::clamp(resonance, 0.0f, 0.97f);
    a1_ = 1.0f / (1.0f + g * (g + k_));
    a2_ = g * a1_;
    a3_ = g * a2_;
}

void Filter::reset() {
    ic1_ = 0.0f;
    ic2_ = 0.0f;
}

}  // namespace qv::synth
