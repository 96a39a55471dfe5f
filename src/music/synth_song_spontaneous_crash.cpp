/*
 * Describes one song as data: tempo, scale, eight instruments, a stock of step patterns and six
 * sections that pick from that stock. SongStream walks the arrangement, plays the patterns through
 * the instruments and applies the filter sweeps and glitch marks of each section. spontaneousCrash
 * builds the definition once and returns the same object afterwards. Instruments, patterns and
 * fills are matched by Track index alone, so the enum and the tables have to change together.
 */
#include "music/synth_song_def.hpp"

namespace qv::synth {

namespace {

enum Track { kKick, kSnare, kHat, kCrash, kBass, kStab, kBleep, kRiser, kTrackCount };

// Hard and restless in D phrygian: a driven kick, a bit-crushed snare, a saturated saw bass,
// crash cymbals opening every phrase, and the mix itself stuttering like a skipping record.
SongDef makeSong() {
    SongDef s;
    s.name = "Spontaneous Crash";
    s.bpm = 140.0f;
    s.root = 38;  // D2
    s.scale = {0, 1, 3, 5, 7, 8, 10};
    // Without swing all sixteenths last the same, about 0.107 s at 140 bpm, so the two-step echo
    // comes 0.214 s later, right on the grid.
    s.swing = 0.0f;
    s.trackCount = kTrackCount;
    s.delaySteps = 2.0f;
    s.delayFeedback = 0.3f;
    s.reverbSize = 0.5f;
    s.reverbDamping = 0.5f;
    s.gain = 0.22f;

    s.tracks[kKick] = {.instrument = {.wave = Wave::Sine,
                                      .pitchDrop = 30.0f,
                                      .pitchTime = 0.02f,
                                      .amp = {0.001f, 0.2f, 0.0f, 0.05f},
                                      .filter = FilterMode::Off,
                                      .drive = 0.3f,
                                      .gain = 0.8f},
                       .note = -7,
                       .drum = true};
    // Drums skip the chord root, so an X lands on 38 + 17 = 55 whatever the chord of the bar.
    s.tracks[kSnare] = {.instrument = {.wave = Wave::Square,
                                       .noiseLevel = 1.0f,
                                       .pitchDrop = 5.0f,
                                       .pitchTime = 0.02f,
                                       .amp = {0.001f, 0.13f, 0.0f, 0.06f},
                                       .filter = FilterMode::HighPass,
                                       .cutoff = 250.0f,
                                       .crush = 3,
                                       .gain = 0.4f},
                        .note = 17,
                        .drum = true,
                        .reverbSend = 0.25f};
    s.tracks[kHat] = {.instrument = {.wave = Wave::Noise,
                                     .amp = {0.001f, 0.025f, 0.0f, 0.02f},
                                     .filter = FilterMode::HighPass,
                                     .cutoff = 7000.0f,
                                     .crush = 2,
                                     .gain = 0.26f},
                      .drum = true,
                      .pan = 0.3f};
    s.tracks[kCrash] = {.instrument = {.wave = Wave::Metal,
                                       .noiseLevel = 0.6f,
                                       .amp = {0.001f, 1.1f, 0.0f, 0.8f},
                                       .filter = FilterMode::HighPass,
                                       .cutoff = 5000.0f,
                                       .gain = 0.26f},
                        .note = 40,
                        .drum = true,
                        .pan = -0.25f,
                        .reverbSend = 0.3f};
    s.tracks[kBass] = {.instrument = {.wave = Wave::Saw,
                                      .unison = 2,
                                      .detune = 10.0f,
                                      .subLevel = 0.5f,
                                      .amp = {0.002f, 0.15f, 0.6f, 0.05f},
                                      .cutoff = 700.0f,
                                      .resonance = 0.5f,
                                      .filterEnv = 2.0f,
                                      .filterTime = 0.1f,
                                      .drive = 0.8f,
                                      .gain = 0.3f},
                       .gate = 0.6f};
    // Six voices for three-note chords: voices are handed out in rotation, so two chords can ring
    // together and the third hit takes over exactly the voices of the first. A voice count that is
    // not a multiple of three would split chords.
    s.tracks[kStab] = {.instrument = {.wave = Wave::Saw,
                                      .unison = 3,
                                      .detune = 20.0f,
                                      .spread = 0.6f,
                                      .amp = {0.002f, 0.2f, 0.2f, 0.1f},
                                      .cutoff = 3000.0f,
                                      .filterEnv = 1.5f,
                                      .filterTime = 0.1f,
                                      .gain = 0.17f},
                       .polyphony = 6,
                       .note = 12,
                       .chordSize = 3,
                       .gate = 0.6f,
                       .delaySend = 0.3f,
                       .reverbSend = 0.2f,
                       .sweeps = true};
    // Marked as a drum although its pattern has pitches: the degrees count from the song root and
    // stay put when the chord changes. Symbol a is degree 10, 5 + 12 = 17 semitones, so it plays
    // 38 + 36 + 17 = 91 in every bar.
    s.tracks[kBleep] = {.instrument = {.wave = Wave::Square,
                                       .pitchDrop = 24.0f,
                                       .pitchTime = 0.01f,
                                       .amp = {0.001f, 0.05f, 0.0f, 0.03f},
                                       .cutoff = 5000.0f,
                                       .crush = 6,
                                       .gain = 0.15f},
                        .note = 36,
                        .drum = true,
                        .pan = -0.5f,
                        .delaySend = 0.3f};
    s.tracks[kRiser] = {.instrument = {.wave = Wave::Noise,
                                       .amp = {2.0f, 1.0f, 1.0f, 0.5f},
                                       .filter = FilterMode::BandPass,
                                       .cutoff = 1200.0f,
                                       .resonance = 0.5f,
                                       .gain = 0.3f},
                        .gate = 1.0f,
                        .reverbSend = 0.3f,
                        .sweeps = true};

    // X is full velocity, 1.0. A plain x is 0.8, raised to 0.9 on the beat, so in the second bar
    // the x on step 8 gets 0.9 and the one on step 10 stays at 0.8.
    constexpr std::string_view kick =
        "X...x...x...x..x"
        "X...x...x.x.x...";
    constexpr std::string_view kickHalf =
        "X.......x......."
        "X.......x.....x.";
    constexpr std::string_view snare =
        "....X.......X..."
        "....X.......X.oo";
    // Each r strikes twice, at velocity 0.6 and again half a step later at 0.75, so the last four
    // steps give eight hits. The fill replaces the snare pattern in every fourth bar.
    constexpr std::string_view snareFill = "....X...X.X.rrrr";
    constexpr std::string_view hat = "x.xxx.xxx.xxx.xx";
    constexpr std::string_view hatOff = "..x...x...x...x.";
    constexpr std::string_view crash =
        "X..............."
        "................"
        "................"
        "................";
    // Hits at steps 0, 32 and 56 of 64; the last comes halfway through the fourth bar.
    constexpr std::string_view crashTwice =
        "X..............."
        "................"
        "X..............."
        "........X.......";
    constexpr std::string_view bass =
        "0.00.0.00.0.3.1."
        "0.00.0.00.0.5.3.";
    constexpr std::string_view bassDrive =
        "00.000.000.0.1.0"
        "00.000.000.07.5.";
    constexpr std::string_view stab =
        "0.....0.....0..."
        "......0...3.0...";
    constexpr std::string_view stabBusy =
        "0..0..0..0..0.0."
        "0..0..0...3.1...";
    constexpr std::string_view bleep =
        "..7...a....3..e."
        "....7.....b..2..";
    // One note tied over 64 steps. With 63 ties and a gate of 1.0 it is held for the full four
    // bars, about 6.9 s, and an 8-bar section starts it twice.
    constexpr std::string_view riser =
        "0---------------"
        "----------------"
        "----------------"
        "----------------";
    // These marks are not notes: x triggers the stutter on the whole mix with half a step, r with
    // a quarter. They sit at steps 30, 60 and 62, late in the second and fourth bars.
    constexpr std::string_view glitch =
        "................"
        "..............x."
        "................"
        "............r.x.";
    // The same 64-step frame, filled more densely: steps 56 to 63 hold six marks, so the fourth
    // bar breaks up just before the crash on the next downbeat.
    constexpr std::string_view glitchBusy =
        "..........x....."
        "......x.....r.x."
        ".....x.........."
        "........x.r.rxrx";

    s.sectionCount = 6;
    SectionDef& intro = s.sections[0];
    intro.bars = 8;
    intro.chords = "0010";
    intro.patterns[kHat] = hatOff;
    intro.patterns[kBass] = bass;
    intro.patterns[kBleep] = bleep;
    intro.patterns[kCrash] = crash;
    intro.patterns[kRiser] = riser;
    // No snare pattern is set, so the snare is heard only through this fill, in bars 3 and 7
    // counted from 0.
    intro.fills[kSnare] = snareFill;
    intro.sweepFrom = -1.0f;
    intro.sweepTo = 1.5f;
    // The low-pass on the whole mix opens exponentially: 500 Hz at the start, about 3162 Hz
    // halfway, and past 19000 Hz, where it is bypassed, only in the last of the 128 steps.
    intro.masterFrom = 500.0f;
    intro.masterTo = 20000.0f;

    SectionDef& a = s.sections[1];
    a.bars = 16;
    a.chords = "00105600";
    a.patterns[kKick] = kick;
    a.patterns[kSnare] = snare;
    a.patterns[kHat] = hat;
    a.patterns[kCrash] = crash;
    a.patterns[kBass] = bass;
    a.patterns[kStab] = stab;
    a.fills[kSnare] = snareFill;
    a.sweepFrom = -0.5f;
    a.sweepTo = 0.5f;
    a.glitch = glitch;

    SectionDef& b = s.sections[2];
    b.bars = 16;
    // Two bars per chord, eight bars in all, so the 16-bar section goes through them twice. Degree
    // 5 puts a stab on degrees 5, 7 and 9, which is 8, 12 and 15 semitones.
    b.chords = "55660011";
    b.patterns[kKick] = kick;
    b.patterns[kSnare] = snare;
    b.patterns[kHat] = hat;
    b.patterns[kCrash] = crashTwice;
    b.patterns[kBass] = bassDrive;
    b.patterns[kStab] = stabBusy;
    b.patterns[kBleep] = bleep;
    b.fills[kSnare] = snareFill;
    b.sweepFrom = 0.0f;
    b.sweepTo = 1.0f;
    b.glitch = glitchBusy;

    SectionDef& breakdown = s.sections[3];
    breakdown.bars = 8;
    breakdown.chords = "0156";
    breakdown.patterns[kKick] = kickHalf;
    breakdown.patterns[kStab] = stab;
    breakdown.patterns[kBleep] = bleep;
    breakdown.patterns[kRiser] = riser;
    breakdown.patterns[kHat] = hatOff;
    breakdown.fills[kSnare] = snareFill;
    // In octaves, so the cutoff of the swept tracks, here the stab and the riser, goes from about
    // 0.35 to about 2.8 times its base.
    breakdown.sweepFrom = -1.5f;
    breakdown.sweepTo = 1.5f;
    breakdown.masterFrom = 1500.0f;
    breakdown.masterTo = 20000.0f;

    SectionDef& c = s.sections[4];
    c.bars = 16;
    c.chords = "00105600";
    c.patterns[kKick] = kick;
    c.patterns[kSnare] = snare;
    c.patterns[kHat] = hat;
    c.patterns[kCrash] = crashTwice;
    c.patterns[kBass] = bassDrive;
    c.patterns[kStab] = stab;
    c.patterns[kBleep] = bleep;
    c.fills[kSnare] = snareFill;
    c.sweepFrom = 1.0f;
    c.sweepTo = -0.5f;
    c.glitch = glitchBusy;

    SectionDef& d = s.sections[5];
    d.bars = 16;
    d.chords = "55660011";
    d.patterns[kKick] = kick;
    d.patterns[kSnare] = snare;
    d.patterns[kHat] = hat;
    d.patterns[kCrash] = crash;
    d.patterns[kBass] = bass;
    d.patterns[kStab] = stabBusy;
    d.fills[kSnare] = snareFill;
    d.sweepFrom = -0.5f;
    d.sweepTo = 1.0f;
    d.glitch = glitch;

    // Digits name sections. Playback passes 0 once, then repeats 1 to 5, which is 72 bars or about
    // 123 s at this tempo.
    s.arrangement = "012345";
    s.loopStart = 1;
    return s;
}

}  // namespace

const SongDef& spontaneousCrash() {
    // One object for the whole run, so the pointer a stream keeps does not dangle.
    static const SongDef song = makeSong();
    return song;
}

}  // namespace qv::synth
