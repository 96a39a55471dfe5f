#include "music/synth_limiter.hpp"

#include <algorithm>
#include <cmath>

#include "music/synth_format.hpp"
#include "music/synth_waves.hpp"

namespace qv::synth {

namespace {

// The gain keeps peaks at this fraction of the ceiling; the soft clip above `kKnee` rounds the
// loudest of them instead of flattening them, and never reaches the ceiling itself.
constexpr float kThreshold = 0.9f;
constexpr float kKnee = 0.6f;

float softClip(float x) {
    float magnitude = std::fabs(x);
    if (magnitude <= kKnee) return x;
    float rounded = kKnee + (1.0f - kKnee) * softSaturate((magnitude - kKnee) / (1.0f - kKnee));
    return x < 0.0f ? -rounded : rounded;
}

}  // namespace

Limiter::Limiter(float ceiling, float releaseSeconds)
    : ceiling_(std::clamp(ceiling, 0.01f, 1.0f)),
      threshold_(ceiling_ * kThreshold),
      releaseCoef_(std::exp(-1.0f / (releaseSeconds * float(kSampleRate)))) {}

void Limiter::process(float& left, float& right) {
    float peak = std::max(std::fabs(left), std::fabs(right));
    float wanted = peak > threshold_ ? threshold_ / peak : 1.0f;
    if (wanted < gain_) {
        gain_ = wanted;
    } else {
        gain_ = wanted + (gain_ - wanted) * releaseCoef_;
    }
    left = softClip(left * gain_ / ceiling_) * ceiling_;
    right = softClip(right * gain_ / ceiling_) * ceiling_;
}

}  // namespace qv::synth
