#pragma once
#include <cstdint>

namespace qv::synth {

// White noise from a xorshift generator. Every noisy sound starts from a fixed seed so a clip
// or a song renders to the same samples on every run.
class Noise {
  public:
    explicit Noise(std::uint32_t seed = 0x2545F491u) { reseed(seed); }

    void reseed(std::uint32_t seed) { state_ = seed != 0 ? seed : 0x2545F491u; }

    // Uniform in [-1, 1).
    float next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return float(std::int32_t(state_)) * (1.0f / 2147483648.0f);
    }

  private:
    std::uint32_t state_ = 0;
};

}  // namespace qv::synth
