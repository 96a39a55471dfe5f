#pragma once
#include <array>
#include <vector>

namespace qv::synth {

// A small Schroeder/Moorer room: parallel damped combs into series allpasses, per side with
// slightly different lengths so the tail is wide. Buffers are allocated once, here.
class Reverb {
  public:
    // `size` 0..1 sets the tail length, `damping` 0..1 how fast the highs die.
    Reverb(float size, float damping);
    // Reads the send in `left`/`right` and overwrites them with the wet signal.
    void process(float* left, float* right, int frames);
    // Silences the tail, keeping the buffers.
    void clear();

  private:
    struct Comb {
        std::vector<float> buffer;
        std::size_t index = 0;
        float store = 0.0f;
    };
    struct Allpass {
        std::vector<float> buffer;
        std::size_t index = 0;
    };
    static constexpr int kCombs = 8;
    static constexpr int kAllpasses = 4;

    float feedback_;
    float damping_;
    std::array<std::array<Comb, kCombs>, 2> combs_;
    std::array<std::array<Allpass, kAllpasses>, 2> allpasses_;
};

}  // namespace qv::synth
