#pragma once

namespace qv::synth {

// Keeps a mix under `ceiling` (linear, 1 = full scale): a gain that falls at once when a peak
// would pass the threshold and recovers slowly, then a soft clip that rounds whatever still gets
// through. Nothing it returns can exceed the ceiling, so the int16 conversion never wraps.
class Limiter {
  public:
    explicit Limiter(float ceiling, float releaseSeconds = 0.25f);
    void process(float& left, float& right);
    void clear() { gain_ = 1.0f; }
    float ceiling() const { return ceiling_; }

  private:
    float ceiling_;
    float threshold_;
    float releaseCoef_;
    float gain_ = 1.0f;
};

}  // namespace qv::synth
