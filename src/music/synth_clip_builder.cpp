/*
 * Sums notes, other buffers and reverb into two float channels of equal length, then converts them
 * to interleaved int16. Layers may add up past full scale, because finish() scales everything by
 * the loudest sample. Order matters: addReverb() only covers what was added before it.
 */
#include "music/synth_clip_builder.hpp"

#include <algorithm>
#include <cmath>

#include "music/synth_format.hpp"
#include "music/synth_reverb.hpp"
#include "music/synth_voice.hpp"

namespace qv::synth {

namespace {

constexpr int kChunk = 256;

}  // namespace

// At least one frame is kept even for zero seconds, because finish() clamps its fade between 1 and
// frames().
ClipBuilder::ClipBuilder(float seconds)
    : left_(std::size_t(std::max(1.0f, seconds * float(kSampleRate))), 0.0f),
      right_(left_.size(), 0.0f) {}

void ClipBuilder::addNote(const Instrument& instrument, float note, float start, float hold,
                          float velocity, float pan, std::uint32_t seed) {
    int first = int(start * float(kSampleRate));
    if (first >= frames()) return;
    Voice voice;
    voice.start(instrument, noteFrequency(note), velocity, int(hold * float(kSampleRate)), seed);
    // Panning only turns the far side down: 0.4 gives left 0.6 and right 1.0, and the centre
    // leaves both at full.
    float gainLeft = std::min(1.0f, 1.0f - pan);
    float gainRight = std::min(1.0f, 1.0f + pan);
    std::vector<float> chunkLeft(kChunk);
    std::vector<float> chunkRight(kChunk);
    // A negative start plays the note from its beginning at frame 0. The loop stops early once the
    // voice has died away.
    for (int at = std::max(first, 0); at < frames() && voice.active(); at += kChunk) {
        int n = std::min(kChunk, frames() - at);
        std::fill(chunkLeft.begin(), chunkLeft.end(), 0.0f);
        std::fill(chunkRight.begin(), chunkRight.end(), 0.0f);
        voice.render(chunkLeft.data(), chunkRight.data(), n);
        for (int i = 0; i < n; ++i) {
            left_[std::size_t(at + i)] += chunkLeft[std::size_t(i)] * gainLeft;
            right_[std::size_t(at + i)] += chunkRight[std::size_t(i)] * gainRight;
        }
    }
}

void ClipBuilder::mix(ClipBuilder& other, float gain) {
    std::size_t n = std::min(left_.size(), other.left_.size());
    for (std::size_t i = 0; i < n; ++i) {
        left_[i] += other.left_[i] * gain;
        right_[i] += other.right_[i] * gain;
    }
}

void ClipBuilder::addReverb(float size, float damping, float wet) {
    Reverb reverb(size, damping);
    // The reverb runs on copies, so the dry signal stays at its level under the tail.
    std::vector<float> wetLeft = left_;
    std::vector<float> wetRight = right_;
    reverb.process(wetLeft.data(), wetRight.data(), frames());
    for (std::size_t i = 0; i < left_.size(); ++i) {
        left_[i] += wetLeft[i] * wet;
        right_[i] += wetRight[i] * wet;
    }
}

std::vector<std::int16_t> ClipBuilder::finish(float peak, float fadeSeconds) const {
    float loudest = 0.0f;
    for (std::size_t i = 0; i < left_.size(); ++i) {
        loudest = std::max({loudest, std::fabs(left_[i]), std::fabs(right_[i])});
    }
    // A silent buffer gets scale 0 instead of a division by zero. The 0.97 cap keeps the loudest
    // sample near 31784, inside int16.
    float scale = loudest > 0.0f ? std::clamp(peak, 0.0f, 0.97f) / loudest : 0.0f;
    int fade = std::clamp(int(fadeSeconds * float(kSampleRate)), 1, frames());
    std::vector<std::int16_t> out(left_.size() * 2);
    for (std::size_t i = 0; i < left_.size(); ++i) {
        float gain = scale;
        int fromEnd = frames() - 1 - int(i);
        // The last frame has fromEnd 0 and so is exactly silent.
        if (fromEnd < fade) gain *= float(fromEnd) / float(fade);
        out[2 * i] = std::int16_t(std::lround(left_[i] * gain * 32767.0f));
        out[2 * i + 1] = std::int16_t(std::lround(right_[i] * gain * 32767.0f));
    }
    return out;
}

}  // namespace qv::synth
