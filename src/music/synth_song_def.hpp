#pragma once
#include <array>
#include <string_view>

#include "music/synth_instrument.hpp"

namespace qv::synth {

inline constexpr int kMaxTracks = 10;
inline constexpr int kMaxSections = 8;
inline constexpr int kStepsPerBar = 16;

// One line of the step sequencer: an instrument and how its notes are placed and mixed.
//
// Patterns are strings, one character per sixteenth note, cycled over the section:
//   '.' rest          '-' hold the previous note one more step
//   '0'-'9', 'a'-'e'  scale degree 0..14 above the bar's chord root (drums: above `note`)
//   'x' 'X' 'o'       degree 0 at normal, accented and ghost velocity
//   'r'               degree 0 twice in the step (a roll)
struct TrackDef {
    Instrument instrument{};
    int polyphony = 1;  // 1: each note retriggers the same voice (basses, drums)
    int note = 0;       // semitones above the song's root for degree 0
    bool drum = false;  // degrees count from `note` and ignore the chords
    int chordSize = 1;  // 3: each note is a triad stacked in thirds on its degree
    float gate = 0.7f;  // fraction of a step a note holds; ties add whole steps
    float level = 1.0f;
    float pan = 0.0f;  // -1 left .. 1 right
    float delaySend = 0.0f;
    float reverbSend = 0.0f;
    float lfoDepth = 0.0f;  // octaves the cutoff wanders up and down
    float lfoBars = 8.0f;   // how many bars one wander takes
    bool sweeps = false;    // follows the section's filter sweep
};

// A stretch of the song with its own patterns. Sections that share a look reuse the same
// pattern strings; what tells them apart is which tracks play and how the filters move.
struct SectionDef {
    int bars = 8;
    std::string_view chords = "0";  // chord root degree of each bar, cycled
    std::array<std::string_view, kMaxTracks> patterns{};
    // Replaces the pattern (one bar, indexed by step) on the last bar of every four.
    std::array<std::string_view, kMaxTracks> fills{};
    float sweepFrom = 0.0f;       // octaves added to sweeping tracks' cutoffs at the section start
    float sweepTo = 0.0f;         // ... and at its end
    float masterFrom = 20000.0f;  // master lowpass in Hz across the section
    float masterTo = 20000.0f;
    // Stutter on the mix: 'x' loops half-step slices for a step, 'r' quarter-step slices.
    std::string_view glitch{};
};

struct SongDef {
    std::string_view name;
    float bpm = 120.0f;
    int root = 45;  // MIDI note of the key's tonic
    std::array<int, 7> scale{0, 2, 3, 5, 7, 8, 10};
    float swing = 0.0f;  // fraction of a step the off-beat sixteenths come late
    int trackCount = 0;
    std::array<TrackDef, kMaxTracks> tracks{};
    int sectionCount = 0;
    std::array<SectionDef, kMaxSections> sections{};
    std::string_view arrangement;  // section indices as digits, played in order
    int loopStart = 1;             // arrangement index the song returns to at the end
    float delaySteps = 3.0f;
    float delayFeedback = 0.35f;
    float reverbSize = 0.6f;
    float reverbDamping = 0.4f;
    float reverbLevel = 1.0f;
    float gain = 1.0f;  // into the limiter
};

const SongDef& jungleStorm();
const SongDef& modularShift();
const SongDef& artifactsFromTheFuture();
const SongDef& spontaneousCrash();

}  // namespace qv::synth
