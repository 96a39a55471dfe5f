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
    float process(float input, FilterMode mode);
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
