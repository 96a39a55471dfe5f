#pragma once
#include <cstdint>
#include <memory>

#include "platform/audio_sink.hpp"
#include "platform/sound_bank.hpp"

namespace qv::web {

// The page's sound with the songs made off the page's thread: songs go to the page's audio
// worklet (src/app/web/song_worklet.js, running the game's synthesizer as its own small wasm
// module), everything else to `effects` (SDL's mixer, as on the desktop). Both play into the
// same Web Audio context, so the first touch starts both. A browser without audio worklets, or
// whose audio context does not run at the bank's rate, keeps the songs in `effects` too; so
// does a page whose worklet failed to load (from the next song on, and the one playing moves
// over).
class WebSongSink : public AudioSink {
  public:
    // `bank` outlives the sink.
    WebSongSink(std::unique_ptr<AudioSink> effects, const SoundBank& bank);
    ~WebSongSink() override;

    void play(std::uint64_t sourceId, ClipId clip, bool loop) override;
    void stop(std::uint64_t sourceId) override;
    void release(std::uint64_t sourceId) override;
    void setMuted(bool muted) override;
    bool muted() const override;

    // True while the songs are made on the audio worklet.
    bool songsOffThread() const { return worklet_; }
    // The worklet could not be made: the songs go to `effects` from here on.
    void workletFailed();

  private:
    std::unique_ptr<AudioSink> effects_;
    const SoundBank& bank_;
    bool worklet_ = false;
    // The source whose song the worklet plays, 0 none, and that song (to move it over).
    std::uint64_t songSource_ = 0;
    ClipId song_{};
};

}  // namespace qv::web
