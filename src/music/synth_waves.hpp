#pragma once
#include <array>
#include <cmath>

namespace qv::synth {

inline constexpr int kSineTableSize = 4096;

// One period of sin(2 pi x) in kSineTableSize steps, one more entry to interpolate the last.
struct SineTable {
    std::array<float, kSineTableSize + 1> values;
    SineTable();
};

inline const SineTable& sineTable() {
    static const SineTable table;
    return table;
}

// Band-limited oscillator shapes. `phase` is in [0, 1) and `step` is the phase advance per
// sample; the polyBLEP correction rounds off the jumps of saw and square so high notes do not
// alias into a harsh fizz.

// sin(2 pi phase) from a table, so dozens of voices cost little on the audio thread. Inline:
// the voices call it for every sample.
inline float sine(float phase) {
    // Most phases are in [0, 1) already, where taking the floor away changes nothing.
    if (!(phase >= 0.0f && phase < 1.0f)) phase -= std::floor(phase);
    float position = phase * kSineTableSize;
    int index = int(position);
    if (index >= kSineTableSize) index = kSineTableSize - 1;
    float fraction = position - float(index);
    const auto& values = sineTable().values;
    float a = values[std::size_t(index)];
    return a + (values[std::size_t(index) + 1] - a) * fraction;
}

inline float polyBlep(float t, float step) {
    if (t < step) {
        t /= step;
        return t + t - t * t - 1.0f;
    }
    if (t > 1.0f - step) {
        t = (t - 1.0f) / step;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}

inline float saw(float phase, float step) {
    return 2.0f * phase - 1.0f - polyBlep(phase, step);
}

inline float square(float phase, float step, float width) {
    float shifted = phase + (1.0f - width);
    if (shifted >= 1.0f) shifted -= 1.0f;
    float value = phase < width ? 1.0f : -1.0f;
    return value + polyBlep(phase, step) - polyBlep(shifted, step);
}

inline float triangle(float phase) {
    return phase < 0.5f ? 4.0f * phase - 1.0f : 3.0f - 4.0f * phase;
}

// A tanh-like curve that stays inside [-1, 1]; used for drive and for the final soft clip.
inline float softSaturate(float x) {
    if (x > 3.0f) return 1.0f;
    if (x < -3.0f) return -1.0f;
    float x2 = x * x;
    return x * (27.0f + x2) / (27.0f + 9.0f * x2);
}

}  // namespace qv::synth
