#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "platform/sdl/audio/effect_mixer.hpp"

namespace qv {

// The desktop's mixer: SDL's own audio device and SDL's own sample mixing, the song's stream
// first and each channel's effect added over it, as SDL2_mixer does. SDL2_mixer would bring a
// dozen libraries (FluidSynth with GLib and OpenMP, JACK, PulseAudio and the codecs of every
// format it reads) for sounds the game renders itself: 5 MB resident in play.
class ChannelMixer : public EffectMixer {
  public:
    // A mixer with no device yet: `mix` writes what it would play.
    explicit ChannelMixer(SDL_AudioFormat format = AUDIO_S16SYS) : format_(format) {}
    ~ChannelMixer() override;
    ChannelMixer(const ChannelMixer&) = delete;
    ChannelMixer& operator=(const ChannelMixer&) = delete;

    // Opens the default device with this mixer as its callback; false with `error` set when
    // it cannot be opened. Once open, every change waits for the callback to be out.
    bool openDevice(int rate, int channels, int bufferFrames, std::string& error);

    int addSound(const std::int16_t* samples, std::size_t count) override;
    int play(int sound, bool loop) override;
    void halt(int channel) override;
    void setVolume(int volume) override;
    void hookMusic(MusicHook hook, void* data) override;
    int playingChannels() const override;
    int volume() const override { return volume_; }
    void* musicData() const override { return musicData_; }

    // Writes the next `bytes` of sound into `out`: what the device's callback does.
    void mix(Uint8* out, int bytes);

  private:
    struct Sound {
        const Uint8* bytes = nullptr;
        std::uint32_t length = 0;
    };
    struct Channel {
        int sound = -1;  // -1 when idle
        std::uint32_t position = 0;
        bool loop = false;
        std::uint64_t started = 0;  // the order sounds started in, for the oldest to give way
    };
    // Holds off the device's callback while the channels change.
    class Locked;

    SDL_AudioFormat format_;
    SDL_AudioDeviceID device_ = 0;
    std::vector<Sound> sounds_;
    std::array<Channel, kChannels> channels_{};
    std::uint64_t starts_ = 0;
    int volume_ = kMaxVolume;
    MusicHook music_ = nullptr;
    void* musicData_ = nullptr;
};

}  // namespace qv
