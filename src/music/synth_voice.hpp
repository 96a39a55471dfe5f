#pragma once
#include <array>
#include <cstdint>

#include "music/synth_envelope.hpp"
#include "music/synth_filter.hpp"
#include "music/synth_instrument.hpp"
#include "music/synth_noise.hpp"

namespace qv::synth {

// One sounding note of an instrument. Owns no memory, so the song keeps a fixed pool of them.
class Voice {
  public:
    // `gateFrames`: how long the note is held before it is released (drums ignore it: their
    // envelopes have no sustain). A voice still sounding the same instrument is retriggered
    // from where it is, without resetting its oscillators, so fast repeats do not click.
    void start(const Instrument& instrument, float frequency, float velocity, int gateFrames,
               std::uint32_t noiseSeed);
    void release();
    // Adds `frames` samples into the two buffers. `cutoffOctaves` moves the filter for sweeps.
    void render(float* left, float* right, int frames, float cutoffOctaves = 0.0f);
    bool active() const { return envelope_.active(); }

  private:
    void updateControls(float cutoffOctaves);
    template <Wave W>
    void renderWave(float* left, float* right, int frames, float cutoffOctaves);

    const Instrument* instrument_ = nullptr;
    float frequency_ = 440.0f;
    float velocity_ = 1.0f;
    int gate_ = 0;
    std::array<float, kMaxUnison> phases_{};
    std::array<float, kMaxUnison> steps_{};
    // Each unison oscillator's pitch ratio from its detune, fixed for the note.
    std::array<float, kMaxUnison> detune_{};
    std::array<float, kMaxUnison> panLeft_{};
    std::array<float, kMaxUnison> panRight_{};
    float subPhase_ = 0.0f;
    float modPhase_ = 0.0f;
    float vibratoPhase_ = 0.0f;
    float pitchOffset_ = 0.0f;
    float pitchCoef_ = 0.0f;
    float filterOffset_ = 0.0f;
    float filterCoef_ = 0.0f;
    float fmIndex_ = 0.0f;
    float fmCoef_ = 1.0f;
    int crushCount_ = 0;
    float heldLeft_ = 0.0f;
    float heldRight_ = 0.0f;
    Envelope envelope_;
    Filter filterLeft_;
    Filter filterRight_;
    Noise noise_;
};

}  // namespace qv::synth
