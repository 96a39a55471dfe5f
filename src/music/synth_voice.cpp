/*
 * Turns one note of an instrument into sound added to a stereo pair of buffers. `start` derives
 * everything that stays fixed for the note, then `render` picks the loop compiled for its wave.
 * That loop works in short slices: `updateControls` refreshes pitch and cutoff, then each sample
 * passes through oscillators, filter, drive, crush and envelope. The envelope decides when the
 * voice is finished, and the gate counter tells it when to release.
 */
#include "music/synth_voice.hpp"

#include <algorithm>
#include <cmath>

#include "music/synth_format.hpp"
#include "music/synth_waves.hpp"

namespace qv::synth {

namespace {

// Controls (pitch, cutoff) move this often; fast enough that sweeps sound smooth.
constexpr int kControlFrames = 16;
constexpr float kInvTwoPi = 0.15915494f;
// The partials of the cymbal are these multiples of its pitch; none is harmonic to another.
constexpr std::array<float, kMaxUnison> kMetalRatios = {1.0f,    1.4471f, 1.6170f,
                                                        1.9265f, 2.5028f, 2.6637f};

// Gives the factor that, multiplied in once per sample, shrinks a value to about 37% after
// `seconds`. A time of zero or less gives 1, so the value then holds and does not decay.
float perSample(float seconds) {
    if (seconds <= 0.0f) return 1.0f;
    return std::exp(-1.0f / (seconds * float(kSampleRate)));
}

}  // namespace

// Sets up a note, keeping a pointer to `instrument`, which therefore has to outlive the note.
void Voice::start(const Instrument& instrument, float frequency, float velocity, int gateFrames,
                  std::uint32_t noiseSeed) {
    // Has to be read before `instrument_` is overwritten and the envelope retriggered, since both
    // feed the test.
    bool wasActive = active() && instrument_ == &instrument;
    instrument_ = &instrument;
    frequency_ = frequency;
    velocity_ = velocity;
    // At least one frame, because the release in `renderWave` fires only when a positive gate runs
    // out.
    gate_ = std::max(gateFrames, 1);
    pitchOffset_ = instrument.pitchDrop;
    pitchCoef_ = perSample(instrument.pitchTime);
    filterOffset_ = instrument.filterEnv;
    filterCoef_ = perSample(instrument.filterTime);
    fmIndex_ = instrument.fmIndex;
    fmCoef_ = instrument.fmDecay > 0.0f ? perSample(instrument.fmDecay) : 1.0f;
    noise_.reseed(noiseSeed);

    int count = std::clamp(instrument.unison, 1, kMaxUnison);
    // Keeps the summed power about the same for any number of oscillators: four of them play at
    // 0.5 each.
    float norm = 1.0f / std::sqrt(float(count));
    for (int u = 0; u < kMaxUnison; ++u) {
        // Spreads the oscillators evenly from -1 to 1, so three sit at -1, 0 and 1. A single one
        // sits in the centre, which also avoids dividing by zero.
        float position = count > 1 ? float(u) / float(count - 1) * 2.0f - 1.0f : 0.0f;
        float pan = u < count ? position * instrument.spread : 0.0f;
        float gain = u < count ? norm : 0.0f;
        // Equal-power panning: the squares of the two gains add up to `gain` squared wherever the
        // oscillator sits. `spread` must not exceed 1, or a root would be taken of a negative
        // number.
        panLeft_[std::size_t(u)] = gain * std::sqrt(0.5f * (1.0f - pan));
        panRight_[std::size_t(u)] = gain * std::sqrt(0.5f * (1.0f + pan));
        // `detune` is the full width in cents between the outermost oscillators: 20 over three
        // gives -10, 0 and +10.
        float cents = count > 1 ? instrument.detune * (float(u) / float(count - 1) - 0.5f) : 0.0f;
        detune_[std::size_t(u)] = u < count ? std::exp2(cents / 1200.0f) : 1.0f;
    }
    if (!wasActive) {
        // Spread starting phases so a stack of saws does not begin as one loud spike.
        for (int u = 0; u < kMaxUnison; ++u) phases_[std::size_t(u)] = float(u) * 0.381966f;
        subPhase_ = 0.0f;
        modPhase_ = 0.0f;
        vibratoPhase_ = 0.0f;
        filterLeft_.reset();
        filterRight_.reset();
    }
    envelope_.trigger(instrument.amp);
}

// The gate goes on counting after this, so the envelope may be told to release again when it runs
// out.
void Voice::release() {
    envelope_.release();
}

// Recomputes the phase steps and filter cutoff from the decaying offsets. The offsets shrink per
// sample in `renderWave` but are heard only when this runs.
void Voice::updateControls(float cutoffOctaves) {
    const Instrument& in = *instrument_;
    float semitones = pitchOffset_;
    if (in.vibrato > 0.0f) semitones += in.vibrato * sine(vibratoPhase_);
    float frequency = frequency_ * std::exp2(semitones / 12.0f);
    float base = frequency / float(kSampleRate);
    int count = std::clamp(in.unison, 1, kMaxUnison);
    // The fixed ratios take the place of unison detune here, and all partials run whatever
    // `unison` says.
    if (in.wave == Wave::Metal) {
        for (int u = 0; u < kMaxUnison; ++u) {
            steps_[std::size_t(u)] = base * kMetalRatios[std::size_t(u)];
        }
    } else {
        for (int u = 0; u < count; ++u) steps_[std::size_t(u)] = base * detune_[std::size_t(u)];
    }
    if (in.filter != FilterMode::Off) {
        float octaves = filterOffset_ + cutoffOctaves;
        // Tracks the played note, not the swept pitch, relative to middle C: at `keyTrack` 1, a
        // note of 523.26 Hz opens the filter by one octave.
        if (in.keyTrack != 0.0f) octaves += in.keyTrack * std::log2(frequency_ / 261.63f);
        float cutoff = in.cutoff * std::exp2(octaves);
        filterLeft_.set(cutoff, in.resonance);
        filterRight_.set(cutoff, in.resonance);
    }
}

void Voice::render(float* left, float* right, int frames, float cutoffOctaves) {
    if (!active()) return;
    // The wave is fixed for the note, so the choice is made once here instead of per sample.
    switch (instrument_->wave) {
        case Wave::Sine:
            renderWave<Wave::Sine>(left, right, frames, cutoffOctaves);
            break;
        case Wave::Triangle:
            renderWave<Wave::Triangle>(left, right, frames, cutoffOctaves);
            break;
        case Wave::Saw:
            renderWave<Wave::Saw>(left, right, frames, cutoffOctaves);
            break;
        case Wave::Square:
            renderWave<Wave::Square>(left, right, frames, cutoffOctaves);
            break;
        case Wave::Noise:
            renderWave<Wave::Noise>(left, right, frames, cutoffOctaves);
            break;
        case Wave::Fm:
            renderWave<Wave::Fm>(left, right, frames, cutoffOctaves);
            break;
        case Wave::Metal:
            renderWave<Wave::Metal>(left, right, frames, cutoffOctaves);
            break;
    }
}

// Adds the note to both buffers. The wave is a template argument, so the inner loop carries no
// branch on it.
template <Wave W>
void Voice::renderWave(float* left, float* right, int frames, float cutoffOctaves) {
    const Instrument& in = *instrument_;
    const int count = W == Wave::Metal ? kMaxUnison : std::clamp(in.unison, 1, kMaxUnison);
    // When false, both sides carry the same signal, so one filter does the work and its result is
    // copied to the right.
    const bool stereo = count > 1 && in.spread > 0.0f && W != Wave::Metal;
    const float drive = 1.0f + in.drive * 10.0f;
    const float vibratoStep = in.vibratoRate / float(kSampleRate);
    const FilterMode filter = in.filter;
    const float subLevel = in.subLevel;
    const float noiseLevel = in.noiseLevel;
    const bool driven = in.drive > 0.0f;
    const int crush = in.crush;
    const float gain = in.gain;

    // The last slice may be short: 40 frames go as 16, 16 and 8.
    for (int start = 0; start < frames; start += kControlFrames) {
        int n = std::min(kControlFrames, frames - start);
        updateControls(cutoffOctaves);
        for (int i = start; i < start + n; ++i) {
            float l = 0.0f;
            float r = 0.0f;
            float mono = 0.0f;
            if constexpr (W == Wave::Noise) {
                mono = noise_.next();
            } else if constexpr (W == Wave::Metal) {
                for (int u = 0; u < kMaxUnison; ++u) {
                    float& phase = phases_[std::size_t(u)];
                    // The sixth scales the sum of six partials back to about one oscillator's
                    // level; it has to follow `kMaxUnison` if that changes.
                    mono += square(phase, steps_[std::size_t(u)], 0.5f) * (1.0f / 6.0f);
                    phase += steps_[std::size_t(u)];
                    if (phase >= 1.0f) phase -= 1.0f;
                }
            } else if constexpr (W == Wave::Fm) {
                // The index is in radians while `sine` counts in whole turns, hence the division
                // by two pi.
                float modulation = fmIndex_ * sine(modPhase_) * kInvTwoPi;
                modPhase_ += steps_[0] * in.fmRatio;
                // A high `fmRatio` can advance the phase by more than one turn per sample, so a
                // single subtraction would not be enough.
                modPhase_ -= std::floor(modPhase_);
                fmIndex_ *= fmCoef_;
                for (int u = 0; u < count; ++u) {
                    float& phase = phases_[std::size_t(u)];
                    // The sum may leave [0, 1), and `sine` wraps it.
                    float s = sine(phase + modulation);
                    l += s * panLeft_[std::size_t(u)];
                    r += s * panRight_[std::size_t(u)];
                    phase += steps_[std::size_t(u)];
                    if (phase >= 1.0f) phase -= 1.0f;
                }
            } else {
                for (int u = 0; u < count; ++u) {
                    float& phase = phases_[std::size_t(u)];
                    float step = steps_[std::size_t(u)];
                    float s = 0.0f;
                    if constexpr (W == Wave::Sine) {
                        s = sine(phase);
                    } else if constexpr (W == Wave::Triangle) {
                        s = triangle(phase);
                    } else if constexpr (W == Wave::Saw) {
                        s = saw(phase, step);
                    } else {
                        s = square(phase, step, in.pulseWidth);
                    }
                    l += s * panLeft_[std::size_t(u)];
                    r += s * panRight_[std::size_t(u)];
                    phase += step;
                    if (phase >= 1.0f) phase -= 1.0f;
                }
            }
            if constexpr (W == Wave::Noise || W == Wave::Metal) {
                // Centre: both sides carry the same signal at the level a centred pan gives.
                l = mono * 0.70710678f;
                r = l;
            } else {
                if (count == 1) r = l;
            }
            float extra = 0.0f;
            if (subLevel > 0.0f) {
                extra += sine(subPhase_) * subLevel * 0.70710678f;
                // Half the step of oscillator 0 puts the sub an octave below it, including that
                // oscillator's detune.
                subPhase_ += steps_[0] * 0.5f;
                if (subPhase_ >= 1.0f) subPhase_ -= 1.0f;
            }
            if (noiseLevel > 0.0f) extra += noise_.next() * noiseLevel * 0.70710678f;
            l += extra;
            r += extra;

            l = filterLeft_.process(l, filter);
            r = stereo ? filterRight_.process(r, filter) : l;
            if (driven) {
                l = softSaturate(l * drive);
                r = softSaturate(r * drive);
            }
            if (crush > 1) {
                // Holds one sample for `crush` frames: at 4, frames 0 to 3 all repeat frame 0. The
                // count is a member, so the pattern runs on across calls.
                if (crushCount_ == 0) {
                    heldLeft_ = l;
                    heldRight_ = r;
                }
                crushCount_ = (crushCount_ + 1) % crush;
                l = heldLeft_;
                r = heldRight_;
            }
            // Applied after the drive, so velocity and envelope change the loudness but not the
            // amount of distortion.
            float amplitude = envelope_.next() * velocity_ * gain;
            left[i] += l * amplitude;
            right[i] += r * amplitude;
            pitchOffset_ *= pitchCoef_;
            filterOffset_ *= filterCoef_;
            vibratoPhase_ += vibratoStep;
            if (vibratoPhase_ >= 1.0f) vibratoPhase_ -= 1.0f;
        }
        gate_ -= n;
        // True only in the slice where the gate crosses zero. A gate of 20 goes to 4, then -12,
        // which releases; the next value, -28, fails the second test.
        if (gate_ <= 0 && gate_ > -n) envelope_.release();
        // The output is additive, so the remaining frames can be left as they are.
        if (!active()) return;
    }
}

}  // namespace qv::synth
