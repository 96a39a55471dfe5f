#pragma once
#include <cstdint>

namespace qv::synth {

enum class FilterMode : std::uint8_t { Off, LowPass, BandPass, HighPass };

// A state-variable filter in the trapezoidal form: it stays stable while the cutoff sweeps
// fast, which the pitch-dropping drums and the filter envelopes do on every note.
class Filter {
  public:
    // `resonance` in [0, 1): 0 is a gentle slope, near 1 it rings at the cutoff.
    void set(float cutoffHz, float resonance);
    // Inline: every voice filters every sample.
    float process(float input, FilterMode mode) {
        if (mode == FilterMode::Off) return input;
        float v3 = input - ic2_;
        float v1 = a1_ * ic1_ + a2_ * v3;
        float v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
        ic1_ = 2.0f * v1 - ic1_;
        ic2_ = 2.0f * v2 - ic2_;
        switch (mode) {
            case FilterMode::LowPass:
                return v2;
            case FilterMode::BandPass:
                return v1;
            case FilterMode::HighPass:
                return input - k_ * v1 - v2;
            case FilterMode::Off:
                break;
        }
        return input;
    }
    void reset();

  private:
    float k_ = 2.0f;
    float a1_ = 1.0f;
    float a2_ = 0.0f;
    float a3_ = 0.0f;
    float ic1_ = 0.0f;
    float ic2_ = 0.0f;
};

}  // namespace qv::synth
