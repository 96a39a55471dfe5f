#pragma once

namespace qv::synth {

// Everything the synthesizer renders is 48 kHz stereo, interleaved left/right int16, the format
// the mixer device is opened with, so buffers go to it without conversion.
inline constexpr int kSampleRate = 48000;
inline constexpr int kChannels = 2;
inline constexpr float kPi = 3.14159265358979f;

// Frequency of a MIDI note number (69 = A4 = 440 Hz); fractional notes bend between keys.
float noteFrequency(float note);

}  // namespace qv::synth
