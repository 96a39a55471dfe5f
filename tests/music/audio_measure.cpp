/*
 * Reduces interleaved stereo samples to peak, RMS and brightness in a single pass, and turns such
 * levels into decibels.
 */
#include "audio_measure.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace qv::synth::test {

Measure measure(const std::int16_t* samples, std::size_t count) {
    Measure m;
    if (count < 4) return m;
    double sum = 0.0;
    double differences = 0.0;
    int peak = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // Widened to int first, because the magnitude of -32768 does not fit in 16 bits.
        int value = samples[i];
        peak = std::max(peak, std::abs(value));
        sum += double(value) * value;
        if (i >= 2) {
            // Same channel, one frame earlier.
            double step = double(value) - samples[i - 2];
            differences += step * step;
        }
    }
    m.peak = peak / 32768.0;
    m.rms = std::sqrt(sum / double(count)) / 32768.0;
    m.brightness = sum > 0.0 ? std::sqrt(differences / sum) : 0.0;
    return m;
}

double decibels(double level) {
    // The floor keeps silence away from the logarithm of zero; it reads as -180 dB.
    return 20.0 * std::log10(std::max(level, 1.0e-9));
}

}  // namespace qv::synth::test
