#pragma once
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace qv {

// What the sound sink needs of a mixer: effects played on a fixed number of channels over a
// song that streams through a hook, on one open sound device. The desktop mixes itself
// (`ChannelMixer` over SDL's own audio device); a page uses SDL2_mixer, which it links anyway.
class EffectMixer {
  public:
    using MusicHook = void(SDLCALL*)(void* data, Uint8* out, int bytes);
    static constexpr int kChannels = 32;
    static constexpr int kMaxVolume = SDL_MIX_MAXVOLUME;

    // Halts everything and closes the device.
    virtual ~EffectMixer() = default;

    // Keeps a pointer to `samples` (interleaved at the device's own rate and channel count),
    // which outlive the mixer's use of them; the number to play them by.
    virtual int addSound(const std::int16_t* samples, std::size_t count) = 0;
    // Plays a sound on the first free channel, once or looping; when every channel is busy
    // the one that started longest ago gives way. The channel, or -1.
    virtual int play(int sound, bool loop) = 0;
    // Ends what a channel plays; nothing when it is idle.
    virtual void halt(int channel) = 0;
    // The effects' volume on every channel, 0 to kMaxVolume.
    virtual void setVolume(int volume) = 0;
    // The song's stream, written under the effects; nullptr ends it. When this returns the
    // old hook runs no more.
    virtual void hookMusic(MusicHook hook, void* data) = 0;

    // What a test can ask: channels playing, the volume, the song's hook data.
    virtual int playingChannels() const = 0;
    virtual int volume() const = 0;
    virtual void* musicData() const = 0;
};

// Opens the sound device for 16-bit samples at `rate` Hz and `channels` channels with a
// buffer of `bufferFrames`; nullptr, with `error` saying why, when it cannot be. SDL's audio
// subsystem is initialised by the caller.
std::unique_ptr<EffectMixer> openEffectMixer(int rate, int channels, int bufferFrames,
                                             std::string& error);

}  // namespace qv
