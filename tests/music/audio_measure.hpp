#pragma once
#include <cstdint>
#include <vector>

namespace qv::synth::test {

// Figures over interleaved stereo int16, both channels together. Levels are fractions of full
// scale.
struct Measure {
    double peak = 0.0;
    double rms = 0.0;
    // RMS of the sample-to-sample difference over the RMS: rises with the share of treble.
    double brightness = 0.0;
};

Measure measure(const std::int16_t* samples, std::size_t count);
inline Measure measure(const std::vector<std::int16_t>& samples) {
    return measure(samples.data(), samples.size());
}

double decibels(double level);

}  // namespace qv::synth::test
