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
    float next();
    bool active() const { return stage_ != Stage::Idle; }
    float level() const { return level_; }

  private:
    enum class Stage : std::uint8_t { Idle, Attack, Decay, Release };

    Stage stage_ = Stage::Idle;
    float level_ = 0.0f;
    float attackStep_ = 1.0f;
    float decayCoef_ = 0.0f;
    float sustain_ = 0.0f;
    float releaseCoef_ = 0.0f;
};

}  // namespace qv::synth
