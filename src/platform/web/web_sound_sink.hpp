#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/audio_sink.hpp"
#include "platform/sound_bank.hpp"

namespace qv::web {

// The page's sound, made off the page's thread: the songs and the effects go to the page's
// audio worklet (src/app/web/song_worklet.js, running the game's synthesizer and a mixer like
// the desktop's as its own small wasm module), so the page's thread neither makes the effects'
// clips at the start nor mixes sound while the game plays. A browser without audio worklets,
// or whose audio context does not run at the bank's rate, plays the sound on the page through
// the sink `openPageSink` makes (SDL's mixer, as on the desktop); so does a page whose worklet
// failed to load (from then on, and the song playing moves over).
class WebSoundSink : public AudioSink {
  public:
    // `bank` outlives the sink.
    WebSoundSink(const SoundBank& bank, std::function<std::unique_ptr<AudioSink>()> openPageSink);
    ~WebSoundSink() override;

    void play(std::uint64_t sourceId, ClipId clip, bool loop) override;
    void stop(std::uint64_t sourceId) override;
    void release(std::uint64_t sourceId) override;
    void setMuted(bool muted) override;
    bool muted() const override { return muted_; }

    // True while the sound is made on the audio worklet.
    bool offThread() const { return worklet_; }
    // The worklet could not be made: the sound plays on the page from here on.
    void workletFailed();

  private:
    AudioSink& pageSink();

    const SoundBank& bank_;
    std::function<std::unique_ptr<AudioSink>()> openPageSink_;
    std::unique_ptr<AudioSink> page_;
    bool worklet_ = false;
    bool muted_ = false;
    // The source whose song the worklet plays, 0 none, and that song (to move it over).
    std::uint64_t songSource_ = 0;
    ClipId song_{};
    // Sources that started an effect on the worklet since they last stopped: only their stops
    // go to it.
    std::vector<std::uint64_t> effectSources_;
};

}  // namespace qv::web
