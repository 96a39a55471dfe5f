#pragma once
#include <cstdint>

namespace qv::synth {

// Seconds for attack, decay and release; `sustain` is the level held while the note is down.
struct EnvelopeShape {
    float attack = 0.002f;
    float decay = 0.2f;
    float sustain = 0.0f;
    float release = 0.08f;
};

// Linear attack, exponential decay and release (the decay and release figures are time
// constants: the level falls to about a third in that time). A retrigger rises from the level
// the previous note had reached, so fast repeated notes do not click.
class Envelope {
  public:
    void trigger(const EnvelopeShape& shape);
    void release();
    // Inline: every voice asks for it every sample.
    float next() {
        switch (stage_) {
            case Stage::Idle:
                return 0.0f;
            case Stage::Attack:
                level_ += attackStep_;
                if (level_ >= 1.0f) {
                    level_ = 1.0f;
                    stage_ = Stage::Decay;
                }
                break;
            case Stage::Decay:
                level_ = sustain_ + (level_ - sustain_) * decayCoef_;
                if (sustain_ <= 0.0f && level_ < kSilent) stage_ = Stage::Idle;
                break;
            case Stage::Release:
                level_ *= releaseCoef_;
                if (level_ < kSilent) stage_ = Stage::Idle;
                break;
        }
        if (stage_ == Stage::Idle) level_ = 0.0f;
        return level_;
    }
    bool active() const { return stage_ != Stage::Idle; }
    float level() const { return level_; }

  private:
    // Below this the voice is inaudible after the int16 conversion and can be freed.
    static constexpr float kSilent = 1.0e-4f;

    enum class Stage : std::uint8_t { Idle, Attack, Decay, Release };

    Stage stage_ = Stage::Idle;
    float level_ = 0.0f;
    float attackStep_ = 1.0f;
    float decayCoef_ = 0.0f;
    float sustain_ = 0.0f;
    float releaseCoef_ = 0.0f;
};

}  // namespace qv::synth
