/*
 * Plays a song definition as an endless stream of interleaved 16-bit stereo. render hands out
 * finished frames and calls produceBlock when it runs dry. produceBlock starts a step through
 * onStep when one is due, mixes a stretch that ends no later than the next event, then limits and
 * converts it. onStep picks the pattern symbols, playNote turns them into voices, and mixBlock
 * adds up voices, echo, reverb, master filter and stutter. Song position and leftover frames live
 * in the object, so restart has to reset them together.
 */
#include "music/synth_song_stream.hpp"

#include <algorithm>
#include <cmath>

#include "music/synth_format.hpp"
#include "music/synth_waves.hpp"

namespace qv::synth {

namespace {

// Songs peak well below the effects so a shot or an explosion always cuts through the music.
constexpr float kSongCeiling = 0.5f;
// Also serves as a marker: playNote compares with it exactly to tell plain notes from accented,
// soft and rolled ones, so none of those may use the same number.
constexpr float kNormalVelocity = 0.8f;

const SongDef& songByIndex(int index) {
    switch (index) {
        case 0:
            return jungleStorm();
        case 1:
            return modularShift();
        case 2:
            return artifactsFromTheFuture();
        default:
            return spontaneousCrash();
    }
}

int framesPerStep(float bpm) {
    // Whole frames per sixteenth so the loop lands on the same sample every time round.
    return int(std::lround(double(kSampleRate) * 60.0 / (double(bpm) * 4.0)));
}

int sectionIndex(const SongDef& song, int arrangementIndex) {
    return std::clamp(song.arrangement[std::size_t(arrangementIndex)] - '0', 0,
                      song.sectionCount - 1);
}

// The + 1 keeps track 0 from getting seed 0. The factor is odd, so even with 32-bit wraparound
// different tracks get different seeds.
std::uint32_t trackSeed(int track) {
    return 0x9E3779B1u * std::uint32_t(track + 1);
}

}  // namespace

// index_, song_ and stepFrames_ feed the initialisers after them, and members are initialised in
// declaration order, so the class has to declare them first.
SongStream::SongStream(int songIndex)
    : index_(std::clamp(songIndex, 0, kSongCount - 1)),
      song_(&songByIndex(index_)),
      stepFrames_(framesPerStep(song_->bpm)),
      swingFrames_(int(float(stepFrames_) * song_->swing)),
      delay_(int(float(stepFrames_) * song_->delaySteps), song_->delayFeedback),
      reverb_(song_->reverbSize, song_->reverbDamping),
      stutter_(stepFrames_),
      limiter_(kSongCeiling) {
    int total = 0;
    // Gives each track its own run of the shared voice pool. Polyphonies of 1, 8 and 1 would start
    // at 0, 1 and 9, with ten voices in total.
    for (int t = 0; t < song_->trackCount; ++t) {
        TrackState& state = tracks_[std::size_t(t)];
        state.firstVoice = total;
        state.voiceCount = std::max(song_->tracks[std::size_t(t)].polyphony, 1);
        total += state.voiceCount;
    }
    voices_.resize(std::size_t(total));
    restart();
}

void SongStream::restart() {
    std::fill(voices_.begin(), voices_.end(), Voice{});
    for (TrackState& track : tracks_) {
        track.nextVoice = 0;
        track.rollFrames = -1;
    }
    delay_.clear();
    reverb_.clear();
    stutter_.clear();
    limiter_.clear();
    masterLeft_.reset();
    masterRight_.reset();
    arrangementIndex_ = 0;
    bar_ = 0;
    step_ = 0;
    songStep_ = 0;
    // Zero makes the next block begin with onStep, and equal readyFrames_ and readyAt_ below make
    // render ask for that block instead of playing old frames.
    untilStep_ = 0;
    sounding_ = &song_->sections[0];
    progress_ = 0.0f;
    readyFrames_ = 0;
    readyAt_ = 0;
}

// Counts only the part from loopStart on. Swing can be ignored because an even and an odd step
// together still last two plain steps.
double SongStream::loopSeconds() const {
    std::int64_t steps = 0;
    for (std::size_t i = std::size_t(song_->loopStart); i < song_->arrangement.size(); ++i) {
        steps += song_->sections[std::size_t(sectionIndex(*song_, int(i)))].bars * kStepsPerBar;
    }
    return double(steps * stepFrames_) / kSampleRate;
}

int SongStream::stepFrames(std::int64_t step) const {
    // Swing: the even sixteenth grows by what the odd one loses, so bars keep their length.
    return step % 2 == 0 ? stepFrames_ + swingFrames_ : stepFrames_ - swingFrames_;
}

// Rounds the octave down for negative degrees too, so inScale stays within 0 to 6: degree -1 gives
// octave -1 and inScale 6, degree 9 gives octave 1 and inScale 2.
float SongStream::degreeSemitones(int degree) const {
    int octave = degree >= 0 ? degree / 7 : -((-degree + 6) / 7);
    int inScale = degree - octave * 7;
    return float(song_->scale[std::size_t(inScale)] + 12 * octave);
}

void SongStream::trigger(int track, float frequency, float velocity, int gateFrames) {
    const TrackDef& def = song_->tracks[std::size_t(track)];
    TrackState& state = tracks_[std::size_t(track)];
    Voice& voice = voices_[std::size_t(state.firstVoice + state.nextVoice)];
    voice.start(def.instrument, frequency, velocity, gateFrames, trackSeed(track));
    // Plain rotation: the next note takes the next voice whether or not it is still sounding.
    state.nextVoice = (state.nextVoice + 1) % state.voiceCount;
}

void SongStream::playNote(int track, char symbol, std::string_view pattern, int index,
                          int chordRoot) {
    const TrackDef& def = song_->tracks[std::size_t(track)];
    int degree = 0;
    float velocity = kNormalVelocity;
    bool roll = false;
    if (symbol >= '0' && symbol <= '9') {
        degree = symbol - '0';
    } else if (symbol >= 'a' && symbol <= 'e') {
        degree = 10 + (symbol - 'a');
    } else if (symbol == 'X') {
        velocity = 1.0f;
    } else if (symbol == 'o') {
        velocity = 0.45f;
    } else if (symbol == 'r') {
        roll = true;
        velocity = 0.6f;
    } else if (symbol != 'x') {
        return;
    }
    // The downbeat of each beat leans a little harder, as a player would.
    if (step_ % 4 == 0 && velocity == kNormalVelocity) velocity = 0.9f;

    // Dashes after the symbol lengthen the note, and the search wraps round the end of the
    // pattern. Three dashes and a gate of 0.5 hold it for 3.5 steps.
    int ties = 0;
    int length = int(pattern.size());
    while (ties < length - 1 && pattern[std::size_t((index + ties + 1) % length)] == '-') ++ties;
    int gateFrames = int((float(ties) + def.gate) * float(stepFrames_));

    int base = def.drum ? 0 : chordRoot;
    for (int n = 0; n < std::max(def.chordSize, 1); ++n) {
        float note = float(song_->root + def.note) + degreeSemitones(base + degree + 2 * n);
        float frequency = noteFrequency(note);
        trigger(track, frequency, velocity, gateFrames);
        if (roll) {
            TrackState& state = tracks_[std::size_t(track)];
            // The second hit is only scheduled here; produceBlock counts rollFrames down and
            // triggers it.
            state.rollFrames = stepFrames_ / 2;
            state.rollFrequency = frequency;
            state.rollVelocity = 0.75f;
        }
    }
}

void SongStream::onStep() {
    const SectionDef& section =
        song_->sections[std::size_t(sectionIndex(*song_, arrangementIndex_))];
    int stepInSection = bar_ * kStepsPerBar + step_;
    bool phraseEnd = bar_ % 4 == 3;
    int chordRoot = 0;
    if (!section.chords.empty()) {
        chordRoot = section.chords[std::size_t(bar_) % section.chords.size()] - '0';
    }
    for (int t = 0; t < song_->trackCount; ++t) {
        std::string_view pattern = section.patterns[std::size_t(t)];
        int index = stepInSection;
        // A fill applies even where the section has no pattern for the track, which lets an
        // instrument appear in every fourth bar only.
        if (phraseEnd && !section.fills[std::size_t(t)].empty()) {
            pattern = section.fills[std::size_t(t)];
            index = step_;
        }
        if (pattern.empty()) continue;
        index %= int(pattern.size());
        playNote(t, pattern[std::size_t(index)], pattern, index, chordRoot);
    }
    if (!section.glitch.empty()) {
        char symbol = section.glitch[std::size_t(stepInSection) % section.glitch.size()];
        if (symbol == 'x') stutter_.trigger(stepFrames_ / 2, stepFrames_);
        if (symbol == 'r') stutter_.trigger(stepFrames_ / 4, stepFrames_);
    }

    // The automation of the block about to be mixed follows this step.
    sounding_ = &section;
    // Saved before the position moves on, since mixBlock runs when bar_ and step_ already point at
    // the next step. It climbs from 0 to just under 1, 127/128 at the end of eight bars, and
    // changes once per step.
    progress_ = float(stepInSection) / float(section.bars * kStepsPerBar);

    untilStep_ = stepFrames(songStep_);
    // Not wound back at the loop, so slow LFOs carry on across the join instead of starting over.
    ++songStep_;
    if (++step_ == kStepsPerBar) {
        step_ = 0;
        if (++bar_ == section.bars) {
            bar_ = 0;
            if (++arrangementIndex_ == int(song_->arrangement.size())) {
                arrangementIndex_ = song_->loopStart;
            }
        }
    }
}

void SongStream::mixBlock(float* left, float* right, int frames) {
    const SectionDef& section = *sounding_;
    float sweep = section.sweepFrom + (section.sweepTo - section.sweepFrom) * progress_;

    std::fill_n(left, frames, 0.0f);
    std::fill_n(right, frames, 0.0f);
    std::fill_n(delayLeft_.data(), frames, 0.0f);
    std::fill_n(delayRight_.data(), frames, 0.0f);
    std::fill_n(reverbLeft_.data(), frames, 0.0f);
    std::fill_n(reverbRight_.data(), frames, 0.0f);

    for (int t = 0; t < song_->trackCount; ++t) {
        const TrackDef& def = song_->tracks[std::size_t(t)];
        TrackState& state = tracks_[std::size_t(t)];
        float octaves = def.sweeps ? sweep : 0.0f;
        if (def.lfoDepth > 0.0f) {
            double period = double(def.lfoBars) * kStepsPerBar;
            // The remainder is taken in double, because a large step count cast straight to float
            // would lose the phase.
            octaves += def.lfoDepth * sine(float(std::fmod(double(songStep_), period) / period));
        }
        std::fill_n(trackLeft_.data(), frames, 0.0f);
        std::fill_n(trackRight_.data(), frames, 0.0f);
        bool any = false;
        for (int v = 0; v < state.voiceCount; ++v) {
            Voice& voice = voices_[std::size_t(state.firstVoice + v)];
            if (!voice.active()) continue;
            voice.render(trackLeft_.data(), trackRight_.data(), frames, octaves);
            any = true;
        }
        if (!any) continue;
        // Pan only turns the far side down: 0.3 gives 0.7 left and 1.0 right, and a centred track
        // keeps its full level on both.
        float gainLeft = def.level * std::min(1.0f, 1.0f - def.pan);
        float gainRight = def.level * std::min(1.0f, 1.0f + def.pan);
        for (int i = 0; i < frames; ++i) {
            float l = trackLeft_[std::size_t(i)] * gainLeft;
            float r = trackRight_[std::size_t(i)] * gainRight;
            left[i] += l;
            right[i] += r;
            delayLeft_[std::size_t(i)] += l * def.delaySend;
            delayRight_[std::size_t(i)] += r * def.delaySend;
            reverbLeft_[std::size_t(i)] += l * def.reverbSend;
            reverbRight_[std::size_t(i)] += r * def.reverbSend;
        }
    }
    // Run for every block, even when no voice is active, so echo and reverb tails can ring out.
    delay_.process(delayLeft_.data(), delayRight_.data(), frames);
    reverb_.process(reverbLeft_.data(), reverbRight_.data(), frames);
    for (int i = 0; i < frames; ++i) {
        left[i] += delayLeft_[std::size_t(i)] + reverbLeft_[std::size_t(i)] * song_->reverbLevel;
        right[i] += delayRight_[std::size_t(i)] + reverbRight_[std::size_t(i)] * song_->reverbLevel;
    }
    // Moves by equal ratios rather than equal differences, as pitch is heard: 500 to 20000 Hz is
    // at about 3162 Hz halfway. masterFrom must be above zero.
    float cutoff = section.masterFrom * std::pow(section.masterTo / section.masterFrom, progress_);
    if (cutoff < 19000.0f) {
        masterLeft_.set(cutoff, 0.2f);
        masterRight_.set(cutoff, 0.2f);
        for (int i = 0; i < frames; ++i) {
            left[i] = masterLeft_.process(left[i], FilterMode::LowPass);
            right[i] = masterRight_.process(right[i], FilterMode::LowPass);
        }
    } else {
        // Cleared while bypassed, so the next sweep does not start from stale filter state.
        masterLeft_.reset();
        masterRight_.reset();
    }
    stutter_.process(left, right, frames);
}

void SongStream::produceBlock() {
    if (untilStep_ == 0) onStep();
    // The block stops at the nearest event, step or roll, so both start on an exact frame. Waiting
    // counts are above zero here, so n is at least 1 and render keeps moving.
    int n = std::min(untilStep_, kBlock);
    for (int t = 0; t < song_->trackCount; ++t) {
        const TrackState& state = tracks_[std::size_t(t)];
        if (state.rollFrames > 0) n = std::min(n, state.rollFrames);
    }
    mixBlock(mixLeft_.data(), mixRight_.data(), n);
    for (int i = 0; i < n; ++i) {
        float l = mixLeft_[std::size_t(i)] * song_->gain;
        float r = mixRight_[std::size_t(i)] * song_->gain;
        limiter_.process(l, r);
        // Conversion comes after the limiter because a value well beyond 1.0 would not fit in 16
        // bits.
        ready_[std::size_t(2 * i)] = std::int16_t(std::lround(l * 32767.0f));
        ready_[std::size_t(2 * i + 1)] = std::int16_t(std::lround(r * 32767.0f));
    }
    readyFrames_ = n;
    readyAt_ = 0;
    for (int t = 0; t < song_->trackCount; ++t) {
        TrackState& state = tracks_[std::size_t(t)];
        if (state.rollFrames < 0) continue;
        state.rollFrames -= n;
        // n never exceeds a waiting count, so the count reaches exactly 0. Triggering after the
        // mix puts the second hit on the first frame of the next block, with half the usual gate.
        if (state.rollFrames == 0) {
            state.rollFrames = -1;
            trigger(t, state.rollFrequency, state.rollVelocity,
                    int(song_->tracks[std::size_t(t)].gate * float(stepFrames_) * 0.5f));
        }
    }
    untilStep_ -= n;
}

void SongStream::render(std::int16_t* out, int frames) {
    // out needs room for 2 * frames samples. What is left of a block waits for the next call, so
    // the music does not depend on how many frames are asked for at a time.
    while (frames > 0) {
        if (readyAt_ == readyFrames_) produceBlock();
        int n = std::min(frames, readyFrames_ - readyAt_);
        std::copy_n(ready_.data() + 2 * readyAt_, 2 * n, out);
        out += 2 * n;
        readyAt_ += n;
        frames -= n;
    }
}

}  // namespace qv::synth
