/*
 * Turns a stereo send into a wet-only tail. The constructor sizes the delay lines; process() then
 * folds the input to mono, feeds it to the combs of both sides and runs each side's sum through
 * its allpasses. Each line is a ring whose slot is read before it is overwritten, so the buffer
 * length is the delay. Indices and stores persist between calls, which lets a tail run on across
 * blocks until clear().
 */
#include "music/synth_reverb.hpp"

#include <algorithm>
#include <cmath>

#include "music/synth_format.hpp"

namespace qv::synth {

namespace {

// Mutually prime delay lengths (samples at 44.1 kHz, rescaled below) keep the echoes from
// lining up into a metallic ring.
constexpr std::array<int, 8> kCombLengths = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr std::array<int, 4> kAllpassLengths = {556, 441, 341, 225};
constexpr int kStereoSpread = 23;

// The division truncates: 1116 gives 1214 samples on side 0, and 1116 + 23 gives 1239 on side 1.
std::size_t scaled(int length, int side) {
    return std::size_t((length + side * kStereoSpread) * kSampleRate / 44100);
}

}  // namespace

// Clamping holds the feedback within 0.7..0.98; at 1 or above the combs would not die away.
Reverb::Reverb(float size, float damping)
    : feedback_(0.7f + 0.28f * std::clamp(size, 0.0f, 1.0f)),
      damping_(0.05f + 0.6f * std::clamp(damping, 0.0f, 1.0f)) {
    for (int side = 0; side < 2; ++side) {
        for (int c = 0; c < kCombs; ++c) {
            combs_[std::size_t(side)][std::size_t(c)].buffer.assign(
                scaled(kCombLengths[std::size_t(c)], side), 0.0f);
        }
        for (int a = 0; a < kAllpasses; ++a) {
            allpasses_[std::size_t(side)][std::size_t(a)].buffer.assign(
                scaled(kAllpassLengths[std::size_t(a)], side), 0.0f);
        }
    }
}

void Reverb::clear() {
    for (auto& side : combs_) {
        for (Comb& comb : side) {
            std::fill(comb.buffer.begin(), comb.buffer.end(), 0.0f);
            comb.index = 0;
            comb.store = 0.0f;
        }
    }
    for (auto& side : allpasses_) {
        for (Allpass& allpass : side) {
            std::fill(allpass.buffer.begin(), allpass.buffer.end(), 0.0f);
            allpass.index = 0;
        }
    }
}

void Reverb::process(float* left, float* right, int frames) {
    for (int i = 0; i < frames; ++i) {
        // Both sides hear the same mono sum; their different lengths make the tails differ.
        float input = (left[i] + right[i]) * 0.015f;
        float outputs[2];
        for (std::size_t side = 0; side < 2; ++side) {
            float out = 0.0f;
            for (Comb& comb : combs_[side]) {
                float delayed = comb.buffer[comb.index];
                // A one-pole lowpass inside the loop: a larger damping_ keeps more of the old
                // store, so highs fade further with each pass.
                comb.store = delayed + (comb.store - delayed) * damping_;
                // A dying tail would sink into denormal floats, which are very slow to compute.
                if (std::fabs(comb.store) < 1.0e-20f) comb.store = 0.0f;
                comb.buffer[comb.index] = input + comb.store * feedback_;
                if (++comb.index == comb.buffer.size()) comb.index = 0;
                out += delayed;
            }
            for (Allpass& allpass : allpasses_[side]) {
                float delayed = allpass.buffer[allpass.index];
                // The line must take in `out` before the next statement replaces it with the
                // allpass output.
                allpass.buffer[allpass.index] = out + delayed * 0.5f;
                out = delayed - out;
                if (++allpass.index == allpass.buffer.size()) allpass.index = 0;
            }
            outputs[side] = out;
        }
        left[i] = outputs[0];
        right[i] = outputs[1];
    }
}

}  // namespace qv::synth
