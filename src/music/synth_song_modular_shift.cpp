/*
 * Holds one song as plain data and hands out a single shared copy of it. makeSong fills in tempo
 * and scale, one instrument per track, a stock of step patterns and six sections that combine
 * them. SongStream later reads the result step by step and turns the pattern symbols into notes,
 * so no sound is made here. The Track values tie it together: the same index picks an instrument,
 * its pattern and its fill.
 */
#include "music/synth_song_def.hpp"

namespace qv::synth {

namespace {

// SongStream visits the tracks from 0 up to trackCount, so kTrackCount has to stay last. Moving an
// entry also changes the seed its voices start with, which is derived from the index.
enum Track { kKick, kClap, kHat, kArp, kCounter, kBass, kPad, kBlip, kRim, kTrackCount };

// Four-on-the-floor in A dorian built like a modular patch: a resonant saw arpeggio whose
// filter drifts over sixteen bars, a twelve-step counter line that slides against the bar, an
// acid bass with a snapping filter envelope and sample-and-hold style FM blips.
SongDef makeSong() {
    SongDef s;
    s.name = "Modular Shift";
    s.bpm = 124.0f;
    s.root = 45;  // A2
    // Semitones above the root for the seven scale degrees. Pattern symbols run on into higher
    // octaves: b is degree 11, which is scale[4] plus an octave, 7 + 12 = 19 semitones. The lookup
    // divides by seven, so a scale of another length would not fit.
    s.scale = {0, 2, 3, 5, 7, 9, 10};
    s.swing = 0.04f;
    s.trackCount = kTrackCount;
    s.delaySteps = 3.0f;
    s.delayFeedback = 0.45f;
    s.reverbSize = 0.6f;
    s.reverbDamping = 0.45f;
    s.gain = 0.3f;

    // Designated initialisers must keep the order in which the struct declares its fields. As a
    // drum this track ignores the chord root, so every x plays note 45 - 12 = 33.
    s.tracks[kKick] = {.instrument = {.wave = Wave::Sine,
                                      .pitchDrop = 24.0f,
                                      .pitchTime = 0.03f,
                                      .amp = {0.001f, 0.28f, 0.0f, 0.05f},
                                      .filter = FilterMode::Off,
                                      .gain = 0.9f},
                       .note = -12,
                       .drum = true};
    s.tracks[kClap] = {.instrument = {.wave = Wave::Noise,
                                      .amp = {0.001f, 0.09f, 0.0f, 0.05f},
                                      .filter = FilterMode::BandPass,
                                      .cutoff = 1500.0f,
                                      .resonance = 0.3f,
                                      .gain = 0.7f},
                       .drum = true,
                       .reverbSend = 0.35f};
    s.tracks[kHat] = {.instrument = {.wave = Wave::Noise,
                                     .amp = {0.001f, 0.035f, 0.0f, 0.02f},
                                     .filter = FilterMode::HighPass,
                                     .cutoff = 9000.0f,
                                     .resonance = 0.15f,
                                     .gain = 0.28f},
                      .drum = true,
                      .pan = 0.3f};
    // Two movements of the filter add up in octaves: a sine over 16 bars and the sweep of the
    // current section. The sine follows a step count that is not reset at the loop. The loop lasts
    // 72 bars, four and a half cycles, so each pass drifts opposite to the one before.
    s.tracks[kArp] = {.instrument = {.wave = Wave::Saw,
                                     .amp = {0.002f, 0.15f, 0.3f, 0.1f},
                                     .cutoff = 900.0f,
                                     .resonance = 0.6f,
                                     .filterEnv = 2.0f,
                                     .filterTime = 0.06f,
                                     .gain = 0.3f},
                      .note = 12,
                      .gate = 0.5f,
                      .pan = -0.2f,
                      .delaySend = 0.35f,
                      .reverbSend = 0.15f,
                      .lfoDepth = 1.2f,
                      .lfoBars = 16.0f,
                      .sweeps = true};
    s.tracks[kCounter] = {.instrument = {.wave = Wave::Square,
                                         .pulseWidth = 0.3f,
                                         .amp = {0.002f, 0.12f, 0.0f, 0.08f},
                                         .cutoff = 1600.0f,
                                         .resonance = 0.4f,
                                         .filterEnv = 1.5f,
                                         .filterTime = 0.1f,
                                         .gain = 0.2f},
                          .note = 24,
                          .gate = 0.5f,
                          .pan = 0.35f,
                          .delaySend = 0.45f,
                          .lfoDepth = 0.8f,
                          .lfoBars = 12.0f};
    s.tracks[kBass] = {.instrument = {.wave = Wave::Saw,
                                      .subLevel = 0.5f,
                                      .amp = {0.003f, 0.2f, 0.5f, 0.05f},
                                      .cutoff = 280.0f,
                                      .resonance = 0.7f,
                                      .filterEnv = 2.5f,
                                      .filterTime = 0.09f,
                                      .drive = 0.25f,
                                      .gain = 0.4f},
                       .gate = 0.6f,
                       .lfoDepth = 0.6f,
                       .lfoBars = 32.0f};
    // A chord takes three voices in rotation, so eight hold two whole chords. The third chord
    // takes voices 6, 7 and 0, the last of them from the chord started two bars earlier.
    s.tracks[kPad] = {.instrument = {.wave = Wave::Saw,
                                     .unison = 3,
                                     .detune = 12.0f,
                                     .spread = 0.7f,
                                     .amp = {0.6f, 1.0f, 0.8f, 1.2f},
                                     .cutoff = 1000.0f,
                                     .gain = 0.2f},
                      .polyphony = 8,
                      .note = 12,
                      .chordSize = 3,
                      .gate = 0.95f,
                      .reverbSend = 0.6f,
                      .sweeps = true};
    s.tracks[kBlip] = {.instrument = {.wave = Wave::Fm,
                                      .fmRatio = 3.5f,
                                      .fmIndex = 3.0f,
                                      .fmDecay = 0.03f,
                                      .amp = {0.001f, 0.07f, 0.0f, 0.04f},
                                      .filter = FilterMode::Off,
                                      .gain = 0.14f},
                       .note = 36,
                       .pan = 0.5f,
                       .delaySend = 0.5f};
    s.tracks[kRim] = {.instrument = {.wave = Wave::Triangle,
                                     .pitchDrop = 12.0f,
                                     .pitchTime = 0.005f,
                                     .amp = {0.001f, 0.025f, 0.0f, 0.02f},
                                     .filter = FilterMode::HighPass,
                                     .cutoff = 500.0f,
                                     .gain = 0.3f},
                      .note = 36,
                      .drum = true,
                      .pan = -0.4f,
                      .reverbSend = 0.2f};

    // A dot rests, x is a normal hit, o a soft one, digits and a to e are scale degrees, and a
    // dash holds the note before it. A pattern repeats at its own length, counted from the start
    // of the section. The literals have static storage, so views of them stay valid after makeSong
    // returns.
    constexpr std::string_view kick = "x...x...x...x...";
    constexpr std::string_view clap = "....x.......x...";
    constexpr std::string_view clapFill = "....x.......x.xx";
    constexpr std::string_view hat =
        "..x...x...x...x."
        "..x...x...x..xx.";
    constexpr std::string_view hatSixteen = "oox.oox.oox.ooxo";
    constexpr std::string_view arpUp = "0247424702479742";
    constexpr std::string_view arpWide =
        "0479b97402479b74"
        "047e9740247e9742";
    // Twelve steps against a bar of sixteen: the line meets the downbeat again after 48 steps, or
    // three bars. A 16-bar section has 256 steps, so its last round is cut off after four.
    constexpr std::string_view counter = "7.4.9.7.b.9.";
    constexpr std::string_view bass =
        "0.0700.30.0.70.5"
        "0.0700.30.0.7.a.";
    constexpr std::string_view bassRolling = "0070007000700470";
    // Fifteen ties plus the pad's gate of 0.95 hold the chord for 15.95 steps, just short of the
    // next bar.
    constexpr std::string_view pad = "0---------------";
    constexpr std::string_view blips =
        "..7....3..b...5."
        "....9.....2..7..";
    constexpr std::string_view rim =
        "...x.....x....x."
        "...x..x..x......";

    s.sectionCount = 6;
    SectionDef& intro = s.sections[0];
    intro.bars = 8;
    // One digit per bar, repeating: bars 0 and 1 sit on degree 0, bars 2 and 3 on degree 3. The
    // pad stacks every second degree on top, so 3 gives degrees 3, 5 and 7, or 5, 9 and 12
    // semitones.
    intro.chords = "0033";
    intro.patterns[kArp] = arpUp;
    intro.patterns[kHat] = hat;
    intro.patterns[kRim] = rim;
    intro.patterns[kPad] = pad;
    intro.patterns[kBlip] = blips;
    intro.sweepFrom = -1.5f;
    intro.sweepTo = 0.0f;

    SectionDef& a = s.sections[1];
    a.bars = 16;
    a.chords = "00336644";
    a.patterns[kKick] = kick;
    a.patterns[kClap] = clap;
    a.patterns[kHat] = hat;
    a.patterns[kArp] = arpUp;
    a.patterns[kBass] = bass;
    a.patterns[kRim] = rim;
    a.fills[kClap] = clapFill;
    a.sweepFrom = -0.5f;
    a.sweepTo = 0.5f;

    SectionDef& b = s.sections[2];
    b.bars = 16;
    b.chords = "22660033";
    b.patterns[kKick] = kick;
    b.patterns[kClap] = clap;
    b.patterns[kHat] = hatSixteen;
    b.patterns[kArp] = arpWide;
    b.patterns[kCounter] = counter;
    b.patterns[kBass] = bassRolling;
    b.patterns[kPad] = pad;
    b.patterns[kBlip] = blips;
    b.fills[kClap] = clapFill;
    b.sweepFrom = 0.0f;
    b.sweepTo = 1.0f;

    SectionDef& breakdown = s.sections[3];
    breakdown.bars = 8;
    breakdown.chords = "0364";
    breakdown.patterns[kPad] = pad;
    breakdown.patterns[kArp] = arpWide;
    breakdown.patterns[kBlip] = blips;
    breakdown.patterns[kRim] = rim;
    // The kick has a fill but no pattern here, so it is heard only in bars 3 and 7, counted from
    // 0.
    breakdown.fills[kKick] = "x...x...x.x.xxxx";
    breakdown.sweepFrom = -1.5f;
    breakdown.sweepTo = 1.0f;
    // Opens the low-pass on the whole mix along an exponential curve. SongStream bypasses the
    // filter from 19000 Hz up, which this curve passes at step 125 of 128.
    breakdown.masterFrom = 3000.0f;
    breakdown.masterTo = 20000.0f;

    SectionDef& c = s.sections[4];
    c.bars = 16;
    c.chords = "00336644";
    c.patterns[kKick] = kick;
    c.patterns[kClap] = clap;
    c.patterns[kHat] = hatSixteen;
    c.patterns[kArp] = arpUp;
    c.patterns[kCounter] = counter;
    c.patterns[kBass] = bass;
    c.patterns[kRim] = rim;
    c.fills[kClap] = clapFill;
    // Starts at 1.0, where the breakdown's sweep ends, so the swept filters do not jump at the
    // join.
    c.sweepFrom = 1.0f;
    c.sweepTo = -0.5f;

    SectionDef& d = s.sections[5];
    d.bars = 16;
    d.chords = "22660033";
    d.patterns[kKick] = kick;
    d.patterns[kClap] = clap;
    d.patterns[kHat] = hat;
    d.patterns[kArp] = arpWide;
    d.patterns[kBass] = bassRolling;
    d.patterns[kPad] = pad;
    d.patterns[kBlip] = blips;
    d.patterns[kRim] = rim;
    d.fills[kClap] = clapFill;
    d.sweepFrom = -0.5f;
    d.sweepTo = 0.8f;

    s.arrangement = "012345";
    // The intro is heard once; the loop then runs over sections 1 to 5, which is 72 bars or about
    // 139 s.
    s.loopStart = 1;
    return s;
}

}  // namespace

const SongDef& modularShift() {
    // Built on the first call and kept until the program ends, because SongStream holds a pointer
    // to it.
    static const SongDef song = makeSong();
    return song;
}

}  // namespace qv::synth
