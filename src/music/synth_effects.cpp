#include "music/synth_effects.hpp"

#include "music/clips.hpp"
#include "music/synth_boot_voice.hpp"
#include "music/synth_clip_builder.hpp"
#include "music/synth_jingles.hpp"

namespace qv::synth {

namespace {

// Peaks sit well under full scale: the mixer adds the effects to the music and to each other.
// The ray is the quietest because the player can fire eight of them a second.

std::vector<std::int16_t> buttonClick() {
    ClipBuilder clip(0.04f);
    Instrument blip{.wave = Wave::Sine,
                    .pitchDrop = 7.0f,
                    .pitchTime = 0.004f,
                    .amp = {0.0008f, 0.009f, 0.0f, 0.004f},
                    .filter = FilterMode::Off,
                    .gain = 1.0f};
    Instrument tick{.wave = Wave::Noise,
                    .amp = {0.0005f, 0.003f, 0.0f, 0.002f},
                    .filter = FilterMode::BandPass,
                    .cutoff = 3200.0f,
                    .resonance = 0.3f,
                    .gain = 0.5f};
    clip.addNote(blip, 84.0f, 0.0f, 0.01f);
    clip.addNote(tick, 60.0f, 0.0f, 0.002f, 1.0f, 0.0f, 7);
    return clip.finish(0.25f);
}

std::vector<std::int16_t> rayShot() {
    ClipBuilder clip(0.12f);
    // A falling saw through a lowpass is the zap; a sine an octave up gives it a clean edge
    // without the fizz a raw square would have at eight shots a second.
    Instrument zap{.wave = Wave::Saw,
                   .unison = 2,
                   .detune = 20.0f,
                   .spread = 0.4f,
                   .pitchDrop = 26.0f,
                   .pitchTime = 0.035f,
                   .amp = {0.001f, 0.045f, 0.0f, 0.02f},
                   .cutoff = 3200.0f,
                   .resonance = 0.3f,
                   .filterEnv = 1.0f,
                   .filterTime = 0.03f,
                   .gain = 0.7f};
    Instrument shine{.wave = Wave::Sine,
                     .pitchDrop = 24.0f,
                     .pitchTime = 0.03f,
                     .amp = {0.001f, 0.035f, 0.0f, 0.02f},
                     .filter = FilterMode::Off,
                     .gain = 0.5f};
    clip.addNote(zap, 67.0f, 0.0f, 0.06f);
    clip.addNote(shine, 79.0f, 0.0f, 0.05f);
    return clip.finish(0.3f);
}

std::vector<std::int16_t> explosion() {
    ClipBuilder clip(0.4f);
    // Two noise bursts with their own seeds, one per side, make the blast wide; the filter
    // closing from bright to dull is the pitch drop the ear hears in a blast.
    Instrument burst{.wave = Wave::Noise,
                     .amp = {0.002f, 0.09f, 0.0f, 0.05f},
                     .cutoff = 700.0f,
                     .resonance = 0.15f,
                     .filterEnv = 3.2f,
                     .filterTime = 0.07f,
                     .gain = 1.0f};
    Instrument thump{.wave = Wave::Sine,
                     .pitchDrop = 18.0f,
                     .pitchTime = 0.04f,
                     .amp = {0.001f, 0.12f, 0.0f, 0.05f},
                     .filter = FilterMode::Off,
                     .drive = 0.3f,
                     .gain = 0.9f};
    Instrument crackle{.wave = Wave::Noise,
                       .amp = {0.001f, 0.08f, 0.0f, 0.04f},
                       .filter = FilterMode::BandPass,
                       .cutoff = 1800.0f,
                       .resonance = 0.4f,
                       .crush = 9,
                       .gain = 0.45f};
    clip.addNote(burst, 60.0f, 0.0f, 0.01f, 1.0f, -0.6f, 11);
    clip.addNote(burst, 60.0f, 0.0f, 0.01f, 1.0f, 0.6f, 23);
    clip.addNote(thump, 40.0f, 0.0f, 0.01f);
    clip.addNote(crackle, 60.0f, 0.03f, 0.01f, 1.0f, 0.3f, 5);
    clip.addReverb(0.4f, 0.6f, 0.6f);
    return clip.finish(0.55f);
}

}  // namespace

std::vector<std::int16_t> renderEffect(ClipId clip) {
    namespace clips = qv::clips;
    if (clip == clips::buttonClick) return buttonClick();
    if (clip == clips::rayShot) return rayShot();
    if (clip == clips::explosion) return explosion();
    if (clip == clips::medalBronze) return medalJingle(0);
    if (clip == clips::medalSilver) return medalJingle(1);
    if (clip == clips::medalGold) return medalJingle(2);
    if (clip == clips::gameOver) return gameOverSting();
    if (clip == clips::bootVoice) return bootVoice();
    return {};
}

}  // namespace qv::synth
