/*
 * Puts together a full song description: global settings, then the instruments, then named pattern
 * strings that the sections combine. The track enumerators index `tracks`, `patterns` and `fills`
 * alike, so an instrument and its notes are tied by position alone. Sections differ in which
 * patterns they assign, and some add one-bar fills and filter movement. The song is built once on
 * demand and handed out by constant reference; its strings view literals, so nothing in it depends
 * on makeSong()'s locals.
 */
#include "music/synth_song_def.hpp"

namespace qv::synth {

namespace {

// Keep kTrackCount last: it supplies `trackCount`. Its value of 9 leaves one slot free under
// kMaxTracks.
enum Track { kKick, kSnare, kHat, kTom, kWood, kBass, kPad, kStab, kRide, kTrackCount };

// Fast breakbeat in F minor: a chopped two-bar break over a deep sub bass, hand drums and
// wooden clicks for the tribal side, dark minor pads and dub-style chord stabs.
SongDef makeSong() {
    SongDef s;
    s.name = "Jungle Storm";
    s.bpm = 170.0f;
    s.root = 41;  // F2
    s.scale = {0, 2, 3, 5, 7, 8, 10};
    // A step lasts 60 / 170 / 4 = 0.088 s, so the off-beat sixteenths come about 5 ms late: enough
    // to loosen the break without sounding like a shuffle.
    s.swing = 0.06f;
    s.trackCount = kTrackCount;
    s.delaySteps = 3.0f;
    s.delayFeedback = 0.4f;
    s.reverbSize = 0.55f;
    s.reverbDamping = 0.5f;
    s.gain = 0.22f;

    // Falls from note 61, about 277 Hz, to 41 - 10 = 31, 49 Hz, with a 25 ms time constant, so the
    // click and the low thump come from one oscillator.
    s.tracks[kKick] = {.instrument = {.wave = Wave::Sine,
                                      .pitchDrop = 30.0f,
                                      .pitchTime = 0.025f,
                                      .amp = {0.001f, 0.2f, 0.0f, 0.05f},
                                      .filter = FilterMode::Off,
                                      .drive = 0.15f,
                                      .gain = 0.9f},
                       .note = -10,
                       .drum = true};
    // The tone settles at note 55, 196 Hz, just under the 220 Hz highpass, which thins the body
    // and leaves the low end to the kick and bass.
    s.tracks[kSnare] = {.instrument = {.wave = Wave::Triangle,
                                       .noiseLevel = 1.2f,
                                       .pitchDrop = 7.0f,
                                       .pitchTime = 0.02f,
                                       .amp = {0.001f, 0.11f, 0.0f, 0.05f},
                                       .filter = FilterMode::HighPass,
                                       .cutoff = 220.0f,
                                       .gain = 0.55f},
                        .note = 14,
                        .drum = true,
                        .reverbSend = 0.25f};
    s.tracks[kHat] = {.instrument = {.wave = Wave::Noise,
                                     .amp = {0.001f, 0.03f, 0.0f, 0.02f},
                                     .filter = FilterMode::HighPass,
                                     .cutoff = 8000.0f,
                                     .resonance = 0.2f,
                                     .gain = 0.3f},
                      .drum = true,
                      .pan = 0.25f};
    // One voice plays several drums: as a drum track it ignores the chords, so 'x' is note 41, '4'
    // is 48 and '7' is 53 in every bar.
    s.tracks[kTom] = {.instrument = {.wave = Wave::Sine,
                                     .noiseLevel = 0.04f,
                                     .pitchDrop = 5.0f,
                                     .pitchTime = 0.06f,
                                     .amp = {0.001f, 0.22f, 0.0f, 0.1f},
                                     .filter = FilterMode::LowPass,
                                     .cutoff = 3000.0f,
                                     .gain = 0.55f},
                      .note = 0,
                      .drum = true,
                      .pan = -0.3f,
                      .reverbSend = 0.3f};
    // The modulation dies with a 20 ms time constant, so the overtones last only for the knock and
    // a nearly plain sine is left behind it.
    s.tracks[kWood] = {.instrument = {.wave = Wave::Fm,
                                      .fmRatio = 1.5f,
                                      .fmIndex = 4.0f,
                                      .fmDecay = 0.02f,
                                      .amp = {0.001f, 0.05f, 0.0f, 0.03f},
                                      .filter = FilterMode::Off,
                                      .gain = 0.25f},
                       .note = 24,
                       .drum = true,
                       .pan = 0.45f,
                       .reverbSend = 0.25f};
    // Each note opens the filter an octave, to 480 Hz, and lets it fall back towards 240 Hz. The
    // sub sine keeps the weight below: F2 is 87 Hz, its sub about 44 Hz.
    s.tracks[kBass] = {.instrument = {.wave = Wave::Saw,
                                      .unison = 2,
                                      .detune = 14.0f,
                                      .subLevel = 0.9f,
                                      .amp = {0.005f, 0.4f, 0.7f, 0.08f},
                                      .cutoff = 240.0f,
                                      .resonance = 0.1f,
                                      .filterEnv = 1.0f,
                                      .filterTime = 0.15f,
                                      .drive = 0.2f,
                                      .gain = 0.5f},
                       .gate = 0.9f};
    // Eight voices cover two triads with two to spare, so the old chord can fade through its 0.8 s
    // release while the new one swells.
    s.tracks[kPad] = {.instrument = {.wave = Wave::Saw,
                                     .unison = 4,
                                     .detune = 18.0f,
                                     .spread = 0.8f,
                                     .amp = {0.4f, 1.0f, 0.8f, 0.8f},
                                     .cutoff = 1400.0f,
                                     .gain = 0.22f},
                      .polyphony = 8,
                      .note = 12,
                      .chordSize = 3,
                      .gate = 0.95f,
                      .reverbSend = 0.5f,
                      .sweeps = true};
    // The cutoff starts two octaves up at 8800 Hz and drops towards 2200 Hz with an 80 ms time
    // constant, which gives the chord its bite. Six voices let two triads overlap.
    s.tracks[kStab] = {.instrument = {.wave = Wave::Square,
                                      .unison = 2,
                                      .detune = 10.0f,
                                      .spread = 0.5f,
                                      .pulseWidth = 0.35f,
                                      .amp = {0.002f, 0.18f, 0.0f, 0.1f},
                                      .cutoff = 2200.0f,
                                      .filterEnv = 2.0f,
                                      .filterTime = 0.08f,
                                      .gain = 0.22f},
                       .polyphony = 6,
                       .note = 12,
                       .chordSize = 3,
                       .delaySend = 0.35f,
                       .reverbSend = 0.25f};
    s.tracks[kRide] = {.instrument = {.wave = Wave::Metal,
                                      .amp = {0.001f, 0.3f, 0.0f, 0.2f},
                                      .filter = FilterMode::HighPass,
                                      .cutoff = 7000.0f,
                                      .gain = 0.14f},
                       .note = 36,
                       .drum = true,
                       .pan = -0.35f};

    // Two bars in one string, cycled over the section. The rows differ after the opening hits, so
    // the break repeats every second bar.
    constexpr std::string_view kick =
        "X.x.......xx...."
        "X.x...x...x.....";
    constexpr std::string_view snare =
        "....X..o.x..X..o"
        "....X..o.x....X.";
    constexpr std::string_view hat =
        "x.x.x.x.x.x.x.xo"
        "x.x.x.x.x.x.xox.";
    constexpr std::string_view hatBusy =
        "xoxoXoxoxoxoXoxo"
        "xoxoXoxoxoxoXoxx";
    // Fills are looked up by the step within the bar, so these strings are exactly 16 characters
    // long. They replace the patterns in bars 4, 8, 12 and 16 of a 16-bar section.
    constexpr std::string_view kickFill = "X.x.....x.x.....";
    // An 'r' splits its step into two hits about 44 ms apart.
    constexpr std::string_view snareFill = "....X..o.xrrX.rX";
    // Falls silent after step 10, leaving the end of the bar to the snare rolls.
    constexpr std::string_view hatFill = "x.x.x.x.x.x.....";
    constexpr std::string_view tomsIntro =
        "X.....x...4..7.."
        "x.....4...x.7.4.";
    constexpr std::string_view tomsSparse =
        "X.......4.....7."
        "x.......4...7.4.";
    constexpr std::string_view tomsLate =
        "......4.......7."
        "......4...7.4...";
    constexpr std::string_view wood =
        "..x...x...x...xx"
        "..x...x.x.x...x.";
    constexpr std::string_view bassA =
        "0------.....0-.."
        "0-------..4-2-0-";
    // Digits climb the scale from the chord root, not by fixed intervals. Over chord 5 a '3' is
    // degree 8, 12 + 2 = 14 semitones above F2, so the line stays in key under every chord.
    constexpr std::string_view bassB =
        "0--.0--.0-.0-.3-"
        "0--.0--.0---7-5-";
    constexpr std::string_view bassLong =
        "0---------------"
        "0-----------4---";
    constexpr std::string_view pad = "0---------------";
    constexpr std::string_view stabB =
        "0..0...0..0.0..."
        "0..0...0...4.2..";
    // Starts on step 3 where stabB starts on step 0, so the chords push against the beat.
    constexpr std::string_view stabC =
        "...0..0....0.0.."
        "...0..0...0..4..";
    constexpr std::string_view stabSparse =
        "0..............."
        "........0.......";
    constexpr std::string_view ride =
        "x...x...x...x..."
        "x...x...x...x.x.";
    // Four spaced rolls, then eight in a row: 16 hits in the second half of the bar to build
    // tension.
    constexpr std::string_view buildRoll = "r.r.r.r.rrrrrrrr";

    s.sectionCount = 6;
    // Two openings overlap: the pad's own cutoff rises from about 495 Hz to 1400 Hz, since sweepTo
    // keeps its default of 0, while the master lowpass uncovers the rest of the mix. Section 1
    // leaves the master at its 20 kHz default, so it enters brighter still.
    SectionDef& intro = s.sections[0];
    intro.bars = 8;
    intro.chords = "0055";
    intro.patterns[kPad] = pad;
    intro.patterns[kTom] = tomsIntro;
    intro.patterns[kWood] = wood;
    // Hits on steps 4 and 12, beats two and four, mark the backbeat before the snare arrives.
    intro.patterns[kHat] =
        "....x.......x..."
        "....x.......x.xo";
    intro.sweepFrom = -1.5f;
    intro.masterFrom = 500.0f;
    intro.masterTo = 12000.0f;

    // Eight chord digits cycle twice, two bars to a chord: F minor, D flat major, B flat minor, C
    // minor. The last is minor because the triad takes the scale's own seventh, E flat.
    SectionDef& a = s.sections[1];
    a.bars = 16;
    a.chords = "00553344";
    a.patterns[kKick] = kick;
    a.patterns[kSnare] = snare;
    a.patterns[kHat] = hat;
    a.patterns[kBass] = bassA;
    a.patterns[kPad] = pad;
    a.patterns[kWood] = wood;
    a.fills[kKick] = kickFill;
    a.fills[kSnare] = snareFill;
    a.fills[kHat] = hatFill;
    a.sweepFrom = -0.5f;
    a.sweepTo = 0.5f;

    // The pad rests here; the stabs carry the harmony instead, over a busier hat and bass.
    SectionDef& b = s.sections[2];
    b.bars = 16;
    b.chords = "55660033";
    b.patterns[kKick] = kick;
    b.patterns[kSnare] = snare;
    b.patterns[kHat] = hatBusy;
    b.patterns[kBass] = bassB;
    b.patterns[kStab] = stabB;
    b.patterns[kTom] = tomsLate;
    b.fills[kKick] = kickFill;
    b.fills[kSnare] = snareFill;
    b.sweepFrom = 0.5f;
    b.sweepTo = -0.5f;

    SectionDef& breakdown = s.sections[3];
    breakdown.bars = 8;
    breakdown.chords = "0534";
    breakdown.patterns[kPad] = pad;
    breakdown.patterns[kBass] = bassLong;
    breakdown.patterns[kTom] = tomsSparse;
    breakdown.patterns[kStab] = stabSparse;
    breakdown.patterns[kWood] = wood;
    // This section has no snare pattern, so the roll sounds only in its fill bars, 4 and 8, and
    // the second leads straight into the next section.
    breakdown.fills[kSnare] = buildRoll;
    // The filters move in opposite directions: the pad darkens from about 1980 Hz to 700 Hz while
    // the master lowpass opens from 2500 Hz to 20 kHz.
    breakdown.sweepFrom = 0.5f;
    breakdown.sweepTo = -1.0f;
    breakdown.masterFrom = 2500.0f;
    breakdown.masterTo = 20000.0f;

    SectionDef& c = s.sections[4];
    c.bars = 16;
    c.chords = "00553344";
    c.patterns[kKick] = kick;
    c.patterns[kSnare] = snare;
    c.patterns[kHat] = hat;
    c.patterns[kBass] = bassA;
    c.patterns[kStab] = stabC;
    c.patterns[kRide] = ride;
    c.patterns[kPad] = pad;
    c.patterns[kTom] = tomsLate;
    c.fills[kKick] = kickFill;
    c.fills[kSnare] = snareFill;
    c.fills[kHat] = hatFill;
    // Picks up the pad's sweep at the value where the breakdown left it, so the tone does not jump
    // as the drums return.
    c.sweepFrom = -1.0f;
    c.sweepTo = 0.3f;

    // Repeats the chords, break, bass and stabs of section 2, adding ride and wood and swapping in
    // the fuller intro toms, so the last stretch is the denser of the two.
    SectionDef& d = s.sections[5];
    d.bars = 16;
    d.chords = "55660033";
    d.patterns[kKick] = kick;
    d.patterns[kSnare] = snare;
    d.patterns[kHat] = hatBusy;
    d.patterns[kBass] = bassB;
    d.patterns[kStab] = stabB;
    d.patterns[kRide] = ride;
    d.patterns[kWood] = wood;
    d.patterns[kTom] = tomsIntro;
    d.fills[kKick] = kickFill;
    d.fills[kSnare] = snareFill;
    d.fills[kHat] = hatFill;
    d.sweepFrom = 0.3f;
    d.sweepTo = -0.8f;

    s.arrangement = "012345";
    // The return goes to arrangement entry 1, so the intro plays once. The remaining 72 bars loop
    // in about 102 s.
    s.loopStart = 1;
    return s;
}

}  // namespace

const SongDef& jungleStorm() {
    // A function-local static: the first call pays for building the song, and references handed
    // out stay valid until program exit.
    static const SongDef song = makeSong();
    return song;
}

}  // namespace qv::synth
