#include "music/synth_boot_voice.hpp"

#include <algorithm>
#include <array>

#include "music/synth_clip_builder.hpp"
#include "music/synth_filter.hpp"

namespace qv::synth {

namespace {

constexpr float kSeconds = 1.5f;
constexpr int kFormants = 3;

// The three lowest resonances of a mouth shaping a vowel, Hz, and how loud each is.
struct Vowel {
    std::array<float, kFormants> frequency;
    std::array<float, kFormants> gain;
};
constexpr Vowel kOo = {{350.0f, 700.0f, 2600.0f}, {1.0f, 0.35f, 0.08f}};
constexpr Vowel kAh = {{750.0f, 1150.0f, 2800.0f}, {1.0f, 0.6f, 0.25f}};

// 0 at the start, 1 once the mouth is fully open; it opens over the first half second.
float opening(float seconds) {
    float t = std::clamp(seconds / 0.5f, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// Passes the raw voices through a bank of band-passes that glide from one vowel to the other.
void shapeVowel(ClipBuilder& voices) {
    constexpr int kControl = 32;
    std::array<Filter, kFormants> left{};
    std::array<Filter, kFormants> right{};
    std::array<float, kFormants> gains{};
    float* l = voices.left();
    float* r = voices.right();
    for (int at = 0; at < voices.frames(); at += kControl) {
        float open = opening(float(at) / 48000.0f);
        for (std::size_t f = 0; f < kFormants; ++f) {
            float frequency = kOo.frequency[f] + (kAh.frequency[f] - kOo.frequency[f]) * open;
            left[f].set(frequency, 0.85f);
            right[f].set(frequency * 1.02f, 0.85f);
            gains[f] = kOo.gain[f] + (kAh.gain[f] - kOo.gain[f]) * open;
        }
        int end = std::min(at + kControl, voices.frames());
        for (int i = at; i < end; ++i) {
            float outLeft = 0.0f;
            float outRight = 0.0f;
            for (std::size_t f = 0; f < kFormants; ++f) {
                outLeft += left[f].process(l[i], FilterMode::BandPass) * gains[f];
                outRight += right[f].process(r[i], FilterMode::BandPass) * gains[f];
            }
            l[i] = outLeft;
            r[i] = outRight;
        }
    }
}

}  // namespace

std::vector<std::int16_t> bootVoice() {
    // D3 A3 F#4 A4 E5: an open major chord with an added ninth on top, spread like a choir.
    constexpr std::array<float, 5> kChord = {50.0f, 57.0f, 66.0f, 69.0f, 76.0f};
    constexpr std::array<float, 5> kPan = {-0.1f, 0.4f, -0.5f, 0.2f, 0.5f};
    ClipBuilder voices(kSeconds);
    Instrument singer{.wave = Wave::Saw,
                      .unison = 3,
                      .detune = 12.0f,
                      .spread = 0.5f,
                      .vibrato = 0.1f,
                      .vibratoRate = 5.2f,
                      .amp = {0.18f, 0.6f, 0.75f, 0.2f},
                      .filter = FilterMode::Off,
                      .gain = 0.5f};
    for (std::size_t i = 0; i < kChord.size(); ++i) {
        // Voices enter a few milliseconds apart, as singers do.
        voices.addNote(singer, kChord[i], float(i) * 0.012f, 0.85f, 1.0f, kPan[i],
                       std::uint32_t(i + 1));
    }
    shapeVowel(voices);

    ClipBuilder clip(kSeconds);
    clip.mix(voices, 1.0f);
    Instrument sub{.wave = Wave::Sine,
                   .amp = {0.2f, 0.6f, 0.7f, 0.25f},
                   .filter = FilterMode::Off,
                   .gain = 0.35f};
    clip.addNote(sub, 38.0f, 0.0f, 0.85f);
    Instrument glint{.wave = Wave::Fm,
                     .fmRatio = 3.5f,
                     .fmIndex = 1.2f,
                     .fmDecay = 0.2f,
                     .amp = {0.002f, 0.35f, 0.0f, 0.3f},
                     .filter = FilterMode::Off,
                     .gain = 0.12f};
    clip.addNote(glint, 86.0f, 0.02f, 0.05f, 1.0f, 0.3f);
    clip.addNote(glint, 93.0f, 0.14f, 0.05f, 0.7f, -0.3f);
    clip.addReverb(0.75f, 0.35f, 0.7f);
    return clip.finish(0.55f, 0.12f);
}

}  // namespace qv::synth
