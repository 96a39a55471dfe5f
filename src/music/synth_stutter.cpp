/*
 * Loops a short piece of the recent mix in place of the live sound. `process` records each
 * incoming frame into a ring buffer, and `trigger` copies the newest frames out of that ring into
 * a separate slice. While `remaining_` counts down, `process` blends the looping slice over the
 * input, and otherwise the input passes through unchanged.
 */
#include "music/synth_stutter.hpp"

#include <algorithm>

namespace qv::synth {

namespace {

constexpr int kFade = 96;

}  // namespace

Stutter::Stutter(int maxSliceFrames)
    : historyLeft_(std::size_t(std::max(maxSliceFrames, kFade * 2)), 0.0f),
      historyRight_(historyLeft_.size(), 0.0f),
      sliceLeft_(historyLeft_.size(), 0.0f),
      sliceRight_(historyLeft_.size(), 0.0f) {}

void Stutter::trigger(int sliceFrames, int lengthFrames) {
    // The constructor makes the buffers at least two fades long, so the upper bound here is never
    // below the lower one.
    slice_ = std::clamp(sliceFrames, kFade * 2, int(historyLeft_.size()));
    std::size_t size = historyLeft_.size();
    // Adding `size` first keeps the unsigned subtraction from wrapping: size 1000, `write_` 100
    // and slice 300 give 800, so the copy reads 800 to 999, then 0 to 99.
    std::size_t from = (write_ + size - std::size_t(slice_)) % size;
    for (int i = 0; i < slice_; ++i) {
        std::size_t at = (from + std::size_t(i)) % size;
        sliceLeft_[std::size_t(i)] = historyLeft_[at];
        sliceRight_[std::size_t(i)] = historyRight_[at];
    }
    position_ = 0;
    remaining_ = std::max(lengthFrames, 0);
    length_ = remaining_;
}

void Stutter::clear() {
    std::fill(historyLeft_.begin(), historyLeft_.end(), 0.0f);
    std::fill(historyRight_.begin(), historyRight_.end(), 0.0f);
    write_ = 0;
    remaining_ = 0;
}

void Stutter::process(float* left, float* right, int frames) {
    std::size_t size = historyLeft_.size();
    for (int i = 0; i < frames; ++i) {
        // Recording comes before the blend, so the ring holds the live input and never the
        // stutter's own output.
        historyLeft_[write_] = left[i];
        historyRight_[write_] = right[i];
        write_ = (write_ + 1) % size;
        if (remaining_ <= 0) continue;
        // Zero on the first and last frame of the slice, so the loop's seam is silent.
        float edge = float(std::min({position_, slice_ - 1 - position_, kFade})) / float(kFade);
        int played = length_ - remaining_;
        // Rises from 0 at the trigger and falls again towards the end. A length of 100 peaks at
        // 50/96, never fully wet.
        float mix = float(std::min({played, remaining_, kFade})) / float(kFade);
        float wetLeft = sliceLeft_[std::size_t(position_)] * edge;
        float wetRight = sliceRight_[std::size_t(position_)] * edge;
        left[i] += (wetLeft - left[i]) * mix;
        right[i] += (wetRight - right[i]) * mix;
        if (++position_ == slice_) position_ = 0;
        --remaining_;
    }
}

}  // namespace qv::synth
