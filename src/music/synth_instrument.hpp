#pragma once
#include <cstdint>

#include "music/synth_envelope.hpp"
#include "music/synth_filter.hpp"

namespace qv::synth {

enum class Wave : std::uint8_t {
    Sine,
    Triangle,
    Saw,
    Square,
    Noise,
    Fm,     // a sine carrier phase-modulated by a sine at `fmRatio` times the pitch
    Metal,  // six detuned squares at inharmonic ratios, the classic drum-machine cymbal
};

// How one voice sounds: oscillator, pitch and filter envelopes, drive. Drums, basses, pads and
// the one-shot effects are all described with it.
struct Instrument {
    Wave wave = Wave::Saw;
    int unison = 1;       // stacked oscillators, up to kMaxUnison
    float detune = 0.0f;  // cents between the lowest and highest unison oscillator
    float spread = 0.0f;  // 0..1, how far the unison oscillators pan apart
    float pulseWidth = 0.5f;
    float subLevel = 0.0f;    // a sine an octave below, for weight under a bass
    float noiseLevel = 0.0f;  // noise mixed in before the filter (snare wires, breath)
    float fmRatio = 2.0f;
    float fmIndex = 0.0f;
    float fmDecay = 0.0f;     // time constant of the index falling to zero; 0 keeps it fixed
    float pitchDrop = 0.0f;   // semitones above the note that the pitch starts from
    float pitchTime = 0.03f;  // time constant of that drop
    float vibrato = 0.0f;     // semitones
    float vibratoRate = 5.0f;
    EnvelopeShape amp{};
    FilterMode filter = FilterMode::LowPass;
    float cutoff = 18000.0f;
    float resonance = 0.0f;
    float filterEnv = 0.0f;  // octaves above `cutoff` at note start
    float filterTime = 0.15f;
    float keyTrack = 0.0f;  // 1: the cutoff follows the pitch, octave for octave
    float drive = 0.0f;     // 0 clean, 1 heavily saturated
    int crush = 0;          // hold every Nth sample: a lo-fi, glitchy grain
    float gain = 0.5f;
};

inline constexpr int kMaxUnison = 6;

}  // namespace qv::synth
