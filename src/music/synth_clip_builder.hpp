#pragma once
#include <cstdint>
#include <vector>

#include "music/synth_instrument.hpp"

namespace qv::synth {

// A float stereo buffer that a one-shot effect is composed in, note by note, before it becomes
// int16 samples. Effects are rendered once when the game starts, so this may allocate freely.
class ClipBuilder {
  public:
    explicit ClipBuilder(float seconds);

    int frames() const { return int(left_.size()); }
    float* left() { return left_.data(); }
    float* right() { return right_.data(); }

    // Plays `note` (MIDI, may be fractional) from `start` for `hold` seconds, letting the
    // release ring on until the buffer ends. `pan` -1 left .. 1 right.
    void addNote(const Instrument& instrument, float note, float start, float hold,
                 float velocity = 1.0f, float pan = 0.0f, std::uint32_t seed = 1);
    // Mixes another buffer of the same length in.
    void mix(ClipBuilder& other, float gain);
    // Adds a room to what is there so far; `wet` is the level of the tail.
    void addReverb(float size, float damping, float wet);

    // Scales the loudest sample to `peak` (fraction of full scale), fades the last
    // `fadeSeconds` to silence so the clip never ends in a click, and converts.
    std::vector<std::int16_t> finish(float peak, float fadeSeconds = 0.008f) const;

  private:
    std::vector<float> left_;
    std::vector<float> right_;
};

}  // namespace qv::synth
