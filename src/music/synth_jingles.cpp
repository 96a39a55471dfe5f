#include "music/synth_jingles.hpp"

#include <algorithm>
#include <array>

#include "music/synth_clip_builder.hpp"

namespace qv::synth {

namespace {

struct MedalTier {
    float seconds;
    int noteCount;
    float spacing;  // seconds between the notes of the run
    float fmIndex;  // more index, more overtones: the brighter metal
    float sparkle;  // level of the high glints over the last note
};

constexpr std::array<MedalTier, 3> kTiers = {{
    {0.7f, 3, 0.085f, 1.2f, 0.0f},
    {0.95f, 4, 0.075f, 2.4f, 0.35f},
    {1.2f, 6, 0.065f, 3.6f, 0.6f},
}};

// C major climbing in a broken chord: C5 E5 G5 C6 E6 G6.
constexpr std::array<float, 6> kRun = {72.0f, 76.0f, 79.0f, 84.0f, 88.0f, 91.0f};

}  // namespace

std::vector<std::int16_t> medalJingle(int tier) {
    const MedalTier& t = kTiers[std::size_t(std::clamp(tier, 0, 2))];
    ClipBuilder clip(t.seconds);
    Instrument bell{.wave = Wave::Fm,
                    .fmRatio = 2.0f,
                    .fmIndex = t.fmIndex,
                    .fmDecay = 0.18f,
                    .amp = {0.002f, 0.22f, 0.0f, 0.15f},
                    .filter = FilterMode::Off,
                    .gain = 0.6f};
    Instrument body{.wave = Wave::Triangle,
                    .amp = {0.004f, 0.25f, 0.0f, 0.15f},
                    .cutoff = 4000.0f,
                    .gain = 0.35f};
    for (int i = 0; i < t.noteCount; ++i) {
        float start = float(i) * t.spacing;
        float pan = (float(i) / float(std::max(t.noteCount - 1, 1)) - 0.5f) * 0.6f;
        clip.addNote(bell, kRun[std::size_t(i)], start, 0.05f, 1.0f, pan);
        clip.addNote(body, kRun[std::size_t(i)] - 12.0f, start, 0.05f, 0.8f, pan);
    }
    // The last note of the run rings as a chord: the landing of the jingle.
    // Its ring is timed to have died away (about -40 dB) by the end of the clip.
    float landing = float(t.noteCount) * t.spacing;
    Instrument chord = bell;
    chord.amp = {0.004f, (t.seconds - landing) / 4.5f, 0.0f, 0.2f};
    chord.fmDecay = 0.4f;
    float top = kRun[std::size_t(t.noteCount - 1)];
    for (float interval : {0.0f, -5.0f, -8.0f, -12.0f}) {
        clip.addNote(chord, top + interval, landing, 0.1f, 0.7f);
    }
    if (t.sparkle > 0.0f) {
        Instrument glint{.wave = Wave::Fm,
                         .fmRatio = 3.5f,
                         .fmIndex = 2.0f,
                         .fmDecay = 0.05f,
                         .amp = {0.001f, 0.06f, 0.0f, 0.04f},
                         .filter = FilterMode::Off,
                         .gain = t.sparkle};
        constexpr std::array<float, 6> kGlints = {103.0f, 98.0f, 108.0f, 100.0f, 105.0f, 96.0f};
        for (std::size_t g = 0; g < kGlints.size(); ++g) {
            float start = landing + 0.05f + float(g) * 0.07f;
            float pan = g % 2 == 0 ? -0.5f : 0.5f;
            clip.addNote(glint, kGlints[g], start, 0.01f, 0.7f, pan);
        }
    }
    clip.addReverb(0.6f, 0.4f, 0.5f);
    return clip.finish(0.5f, 0.06f);
}

std::vector<std::int16_t> gameOverSting() {
    ClipBuilder clip(0.9f);
    // G4, Eb4, C4 sagging a little on each step, then a low C minor that closes its filter.
    Instrument lead{.wave = Wave::Saw,
                    .unison = 2,
                    .detune = 16.0f,
                    .spread = 0.5f,
                    .pitchDrop = 0.6f,
                    .pitchTime = 0.15f,
                    .amp = {0.004f, 0.3f, 0.5f, 0.1f},
                    .cutoff = 900.0f,
                    .filterEnv = 1.2f,
                    .filterTime = 0.1f,
                    .gain = 0.5f};
    constexpr std::array<float, 3> kSteps = {67.0f, 63.0f, 60.0f};
    for (std::size_t i = 0; i < kSteps.size(); ++i) {
        clip.addNote(lead, kSteps[i], float(i) * 0.16f, 0.13f);
    }
    Instrument low = lead;
    low.amp = {0.006f, 0.14f, 0.0f, 0.1f};
    low.cutoff = 500.0f;
    low.filterEnv = 1.5f;
    low.filterTime = 0.25f;
    low.subLevel = 0.6f;
    for (float note : {48.0f, 51.0f, 55.0f}) clip.addNote(low, note, 0.48f, 0.2f, 0.8f);
    clip.addReverb(0.5f, 0.6f, 0.4f);
    return clip.finish(0.5f, 0.06f);
}

}  // namespace qv::synth
