#include "music/synth_envelope.hpp"

#include <algorithm>
#include <cmath>

#include "music/synth_format.hpp"

namespace qv::synth {

namespace {

// Below this the voice is inaudible after the int16 conversion and can be freed.
constexpr float kSilent = 1.0e-4f;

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

float Envelope::next() {
    switch (stage_) {
        case Stage::Idle:
            return 0.0f;
        case Stage::Attack:
            level_ += attackStep_;
            if (level_ >= 1.0f) {
                level_ = 1.0f;
                stage_ = Stage::Decay;
            }
            break;
        case Stage::Decay:
            level_ = sustain_ + (level_ - sustain_) * decayCoef_;
            if (sustain_ <= 0.0f && level_ < kSilent) stage_ = Stage::Idle;
            break;
        case Stage::Release:
            level_ *= releaseCoef_;
            if (level_ < kSilent) stage_ = Stage::Idle;
            break;
    }
    if (stage_ == Stage::Idle) level_ = 0.0f;
    return level_;
}

}  // namespace qv::synth
