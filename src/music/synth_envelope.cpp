/*
 * Converts an envelope's times in seconds into per-sample steps and factors on trigger();
 * release() leaves an idle envelope idle.
 */
#include "music/synth_envelope.hpp"

#include <algorithm>
#include <cmath>

#include "music/synth_format.hpp"

namespace qv::synth {

namespace {

// Multiplied in once per sample, this factor shrinks a value to 1/e after `seconds`; the floor
// avoids dividing by zero.
float coefficient(float seconds) {
    return std::exp(-1.0f / (std::max(seconds, 1.0e-4f) * float(kSampleRate)));
}

}  // namespace

void Envelope::trigger(const EnvelopeShape& shape) {
    stage_ = Stage::Attack;
    attackStep_ = 1.0f / (std::max(shape.attack, 1.0e-4f) * float(kSampleRate));
    decayCoef_ = coefficient(shape.decay);
    sustain_ = shape.sustain;
    releaseCoef_ = coefficient(shape.release);
}

void Envelope::release() {
    if (stage_ != Stage::Idle) stage_ = Stage::Release;
}

}  // namespace qv::synth
