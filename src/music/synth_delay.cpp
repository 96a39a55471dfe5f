#include "music/synth_delay.hpp"

#include <algorithm>
#include <cmath>

namespace qv::synth {

StereoDelay::StereoDelay(int delayFrames, float feedback)
    : left_(std::size_t(std::max(delayFrames, 1)), 0.0f),
      right_(std::size_t(std::max(delayFrames, 1)), 0.0f),
      feedback_(std::clamp(feedback, 0.0f, 0.9f)) {}

void StereoDelay::clear() {
    std::fill(left_.begin(), left_.end(), 0.0f);
    std::fill(right_.begin(), right_.end(), 0.0f);
    index_ = 0;
    toneLeft_ = 0.0f;
    toneRight_ = 0.0f;
}

void StereoDelay::process(float* left, float* right, int frames) {
    // One-pole lowpass in the loop: each echo a little darker than the one before.
    constexpr float kTone = 0.35f;
    for (int i = 0; i < frames; ++i) {
        float echoLeft = left_[index_];
        float echoRight = right_[index_];
        toneLeft_ += (echoRight - toneLeft_) * kTone;
        toneRight_ += (echoLeft - toneRight_) * kTone;
        // Echoes of silence would fade into denormal floats, which are very slow to compute.
        if (std::fabs(toneLeft_) < 1.0e-20f) toneLeft_ = 0.0f;
        if (std::fabs(toneRight_) < 1.0e-20f) toneRight_ = 0.0f;
        float input = (left[i] + right[i]) * 0.5f;
        left_[index_] = input + toneLeft_ * feedback_;
        right_[index_] = toneRight_ * feedback_;
        if (++index_ == left_.size()) index_ = 0;
        left[i] = echoLeft;
        right[i] = echoRight;
    }
}

}  // namespace qv::synth
