#pragma once
#include <vector>

namespace qv::synth {

// The glitch of "Spontaneous Crash": on a trigger it grabs the last few milliseconds of the mix
// and loops them like a skipping record, then hands back to the live signal. Short fades at the
// slice edges and at both hand-overs keep it a stutter rather than a click.
class Stutter {
  public:
    explicit Stutter(int maxSliceFrames);
    void trigger(int sliceFrames, int lengthFrames);
    void process(float* left, float* right, int frames);
    void clear();

  private:
    std::vector<float> historyLeft_;
    std::vector<float> historyRight_;
    std::vector<float> sliceLeft_;
    std::vector<float> sliceRight_;
    std::size_t write_ = 0;
    int slice_ = 0;
    int position_ = 0;
    int remaining_ = 0;
    int length_ = 0;
};

}  // namespace qv::synth
