/*
 * Describes one song as plain data, built on the first request and shared from then on. The track
 * enumerators index both the instruments and the section patterns, so a sound and its steps meet
 * through the same number. Pattern strings are named once and assigned to several sections, so
 * editing one changes every section that uses it. They are views of string literals, which live as
 * long as the program, so the song stays valid after makeSong() returns.
 */
#include "music/synth_song_def.hpp"

namespace qv::synth {

namespace {

// The last enumerator doubles as the track count, so new tracks go before it. It is 9 here, and
// the arrays it indexes hold kMaxTracks, 10.
enum Track { kKick, kSnare, kHat, kBell, kGlass, kPad, kBass, kTheremin, kZap, kTrackCount };

// Slow, spacious E minor with seventh chords: FM bells and a glassy FM arp ring out into a long
// room, a six-saw pad spreads across the whole stereo field, a wobbling sine "theremin" sings
// the tune of the second half and sci-fi zaps echo from the side.
SongDef makeSong() {
    SongDef s;
    s.name = "Artifacts From The Future";
    s.bpm = 110.0f;
    s.root = 40;  // E2
    s.scale = {0, 2, 3, 5, 7, 8, 10};
    s.swing = 0.0f;
    s.trackCount = kTrackCount;
    // A sixteenth at 110 bpm lasts 60 / 110 / 4 = 0.136 s, so the echoes come 0.41 s apart, a
    // dotted eighth that falls between the beats.
    s.delaySteps = 3.0f;
    s.delayFeedback = 0.5f;
    s.reverbSize = 0.88f;
    s.reverbDamping = 0.3f;
    s.reverbLevel = 1.3f;
    s.gain = 0.3f;

    // Settles on note 40 - 7 = 33, 55 Hz, after starting 20 semitones higher at about 175 Hz; that
    // quick fall is the punch of the drum. Being a drum it stays at this pitch whatever the chord.
    s.tracks[kKick] = {.instrument = {.wave = Wave::Sine,
                                      .pitchDrop = 20.0f,
                                      .pitchTime = 0.035f,
                                      .amp = {0.002f, 0.3f, 0.0f, 0.05f},
                                      .filter = FilterMode::Off,
                                      .gain = 0.8f},
                       .note = -7,
                       .drum = true};
    s.tracks[kSnare] = {.instrument = {.wave = Wave::Sine,
                                       .noiseLevel = 0.8f,
                                       .pitchDrop = 5.0f,
                                       .pitchTime = 0.03f,
                                       .amp = {0.001f, 0.14f, 0.0f, 0.08f},
                                       .filter = FilterMode::LowPass,
                                       .cutoff = 6000.0f,
                                       .gain = 0.5f},
                        .note = 19,
                        .drum = true,
                        .reverbSend = 0.7f};
    // With sustain at 0 the decay alone ends the hit: the level reaches the envelope's silence
    // threshold of 1e-4 after about 9.2 time constants, here 0.46 s, and the voice goes idle.
    s.tracks[kHat] = {.instrument = {.wave = Wave::Metal,
                                     .amp = {0.001f, 0.05f, 0.0f, 0.03f},
                                     .filter = FilterMode::HighPass,
                                     .cutoff = 8000.0f,
                                     .gain = 0.22f},
                      .note = 38,
                      .drum = true,
                      .pan = -0.3f,
                      .reverbSend = 0.1f};
    // The 3.5 ratio puts the FM overtones off the harmonic series, which the ear takes for struck
    // metal. An untied note is held for only 0.9 of a step, about 0.12 s, so its ring comes mostly
    // from the release; four voices let such tails overlap.
    s.tracks[kBell] = {.instrument = {.wave = Wave::Fm,
                                      .fmRatio = 3.5f,
                                      .fmIndex = 5.0f,
                                      .fmDecay = 0.4f,
                                      .amp = {0.002f, 0.9f, 0.0f, 0.6f},
                                      .filter = FilterMode::Off,
                                      .gain = 0.22f},
                       .polyphony = 4,
                       .note = 24,
                       .gate = 0.9f,
                       .pan = 0.15f,
                       .delaySend = 0.35f,
                       .reverbSend = 0.45f};
    s.tracks[kGlass] = {.instrument = {.wave = Wave::Fm,
                                       .fmRatio = 2.0f,
                                       .fmIndex = 2.0f,
                                       .fmDecay = 0.15f,
                                       .amp = {0.001f, 0.25f, 0.0f, 0.2f},
                                       .filter = FilterMode::Off,
                                       .gain = 0.15f},
                        .polyphony = 3,
                        .note = 24,
                        .gate = 0.5f,
                        .pan = 0.4f,
                        .delaySend = 0.5f,
                        .reverbSend = 0.3f};
    // Twelve voices hold three four-note chords. The 1.5 s release outlasts the change of chord,
    // so fewer voices would cut off tails that are still audible. Degrees 0, 2, 4 and 6 give E G B
    // D, an E minor seventh.
    s.tracks[kPad] = {.instrument = {.wave = Wave::Saw,
                                     .unison = 6,
                                     .detune = 25.0f,
                                     .spread = 1.0f,
                                     .amp = {1.0f, 1.0f, 0.85f, 1.5f},
                                     .cutoff = 1600.0f,
                                     .gain = 0.18f},
                      .polyphony = 12,
                      .note = 12,
                      .chordSize = 4,
                      .gate = 0.95f,
                      .reverbSend = 0.7f,
                      .sweeps = true};
    s.tracks[kBass] = {.instrument = {.wave = Wave::Triangle,
                                      .subLevel = 0.6f,
                                      .amp = {0.01f, 0.5f, 0.6f, 0.2f},
                                      .cutoff = 600.0f,
                                      .gain = 0.5f},
                       .gate = 0.9f};
    // Polyphony stays at its default of 1, so the tune retriggers a single voice and each attack
    // starts from the level the last note left.
    s.tracks[kTheremin] = {.instrument = {.wave = Wave::Triangle,
                                          .vibrato = 0.3f,
                                          .vibratoRate = 5.5f,
                                          .amp = {0.08f, 1.0f, 0.9f, 0.4f},
                                          .cutoff = 2500.0f,
                                          .gain = 0.2f},
                           .note = 24,
                           .gate = 0.95f,
                           .pan = -0.15f,
                           .delaySend = 0.3f,
                           .reverbSend = 0.5f};
    // A '7' in the pattern is an octave above `note`: 40 + 36 + 12 = 88, about 1319 Hz. The drop
    // starts two octaves higher, near 5274 Hz, and falls with a 50 ms time constant.
    s.tracks[kZap] = {.instrument = {.wave = Wave::Sine,
                                     .pitchDrop = 24.0f,
                                     .pitchTime = 0.05f,
                                     .amp = {0.001f, 0.12f, 0.0f, 0.05f},
                                     .filter = FilterMode::Off,
                                     .gain = 0.14f},
                      .note = 36,
                      .drum = true,
                      .pan = 0.6f,
                      .delaySend = 0.6f};

    // Adjacent literals join into one string, here 32 steps or two bars, which a 16-bar section
    // cycles eight times. Keep the length a multiple of 16, or the pattern drifts against the bar
    // lines.
    constexpr std::string_view kick =
        "x.........x....."
        "x.....x...x.....";
    constexpr std::string_view snare =
        "....x.......x..."
        "....x.......x..o";
    constexpr std::string_view hat = "x.o.x.o.x.o.x.oo";
    // Digits above 6 run into the next octave: '9' is degree 2 an octave up, 12 + 3 = 15 semitones
    // above the root when the chord is 0.
    constexpr std::string_view bell =
        "0.....4.....7..."
        "9-----7.....4..."
        "2.....4.....0..."
        "4-----2.........";
    constexpr std::string_view bellSparse =
        "0..............."
        "........4......."
        "7..............."
        "................";
    constexpr std::string_view glass =
        "0.4.7.4.0.4.7.9."
        "0.4.7.4.9.7.4.2.";
    // Fifteen ties plus the 0.95 gate hold the chord for 15.95 steps, so it is struck anew in each
    // bar, even when the chord repeats.
    constexpr std::string_view pad = "0---------------";
    constexpr std::string_view bass =
        "0-----0-..0-----"
        "0-----0-..4-2---";
    constexpr std::string_view bassLong = "0---------------";
    constexpr std::string_view theremin =
        "7-------9---7-4-"
        "4-------------.."
        "2-------4---7---"
        "9-------7-------";
    constexpr std::string_view zap =
        "..............7."
        "......4........."
        "...........7...."
        "................";

    s.sectionCount = 6;
    // Four chord digits cycle twice over the eight bars. The pad's cutoff climbs from 1600 *
    // 2^-1.5, about 566 Hz, to 1600 Hz while the master lowpass opens over the whole mix.
    SectionDef& intro = s.sections[0];
    intro.bars = 8;
    intro.chords = "0055";
    intro.patterns[kPad] = pad;
    intro.patterns[kBell] = bellSparse;
    intro.patterns[kZap] = zap;
    intro.sweepFrom = -1.5f;
    intro.sweepTo = 0.0f;
    intro.masterFrom = 1200.0f;
    intro.masterTo = 20000.0f;

    SectionDef& a = s.sections[1];
    a.bars = 16;
    a.chords = "00553366";
    a.patterns[kKick] = kick;
    a.patterns[kSnare] = snare;
    a.patterns[kHat] = hat;
    a.patterns[kPad] = pad;
    a.patterns[kBass] = bass;
    a.patterns[kBell] = bell;
    a.sweepFrom = -0.5f;
    a.sweepTo = 0.5f;

    SectionDef& b = s.sections[2];
    b.bars = 16;
    b.chords = "55664400";
    b.patterns[kKick] = kick;
    b.patterns[kSnare] = snare;
    b.patterns[kHat] = hat;
    b.patterns[kPad] = pad;
    b.patterns[kBass] = bass;
    b.patterns[kTheremin] = theremin;
    b.patterns[kGlass] = glass;
    // Starts where the previous section's sweep ended, so the pad's filter does not jump at the
    // boundary.
    b.sweepFrom = 0.5f;
    b.sweepTo = -0.5f;

    // The drums drop out and the harmony moves once a bar instead of every two, with the bass
    // reduced to one long note per bar.
    SectionDef& breakdown = s.sections[3];
    breakdown.bars = 8;
    breakdown.chords = "0536";
    breakdown.patterns[kPad] = pad;
    breakdown.patterns[kGlass] = glass;
    breakdown.patterns[kBell] = bellSparse;
    breakdown.patterns[kZap] = zap;
    breakdown.patterns[kBass] = bassLong;
    breakdown.sweepFrom = -1.0f;
    breakdown.sweepTo = 0.5f;

    SectionDef& c = s.sections[4];
    c.bars = 16;
    c.chords = "00553366";
    c.patterns[kKick] = kick;
    c.patterns[kSnare] = snare;
    c.patterns[kHat] = hat;
    c.patterns[kBass] = bass;
    c.patterns[kGlass] = glass;
    c.patterns[kBell] = bell;
    c.patterns[kZap] = zap;
    c.sweepFrom = 0.0f;
    c.sweepTo = 0.8f;

    SectionDef& d = s.sections[5];
    d.bars = 16;
    d.chords = "55664400";
    d.patterns[kKick] = kick;
    d.patterns[kSnare] = snare;
    d.patterns[kHat] = hat;
    d.patterns[kPad] = pad;
    d.patterns[kBass] = bass;
    d.patterns[kTheremin] = theremin;
    d.patterns[kBell] = bellSparse;
    d.patterns[kGlass] = glass;
    d.sweepFrom = 0.8f;
    // Matches the sweep start of section 1, which follows when the song loops, so the pad's
    // brightness carries across the seam.
    d.sweepTo = -0.5f;

    s.arrangement = "012345";
    // An index into `arrangement`, not into `sections`; the two agree here because the digits run
    // in order. Skipping the intro leaves a loop of 72 bars, about 157 s.
    s.loopStart = 1;
    return s;
}

}  // namespace

const SongDef& artifactsFromTheFuture() {
    // Built on the first call; concurrent first callers wait for that one construction, and later
    // calls return the same object.
    static const SongDef song = makeSong();
    return song;
}

}  // namespace qv::synth
