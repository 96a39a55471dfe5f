#pragma once
#include <vector>

namespace qv::synth {

// A ping-pong echo: each repeat jumps to the other side and loses some treble, so echoes of
// arps and stabs fill the stereo field without muddying it.
class StereoDelay {
  public:
    StereoDelay(int delayFrames, float feedback);
    // Reads the send in `left`/`right` and overwrites them with the echoes only.
    void process(float* left, float* right, int frames);
    void clear();

  private:
    std::vector<float> left_;
    std::vector<float> right_;
    std::size_t index_ = 0;
    float feedback_;
    float toneLeft_ = 0.0f;
    float toneRight_ = 0.0f;
};

}  // namespace qv::synth
