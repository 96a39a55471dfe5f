#pragma once
#include "platform/sound_bank.hpp"

namespace qv {

// The game's sounds as the synthesizer makes them: the effects of `clips` rendered on demand,
// the four songs as endless step-sequencer streams.
class GameSoundBank : public SoundBank {
  public:
    int sampleRate() const override;
    int channels() const override;
    std::size_t clipCount() const override;
    bool isSong(ClipId clip) const override;
    std::vector<std::int16_t> renderEffect(ClipId clip) const override;
    std::unique_ptr<SampleStream> song(ClipId clip) const override;
    ClipId clipAt(std::size_t index) const override;
};

}  // namespace qv
