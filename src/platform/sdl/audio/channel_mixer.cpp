/*
 * Mixes sound effects, and a song supplied by a hook, into the buffers an SDL audio device asks
 * for. Callers register samples with addSound and start them by the returned index; SDL's callback
 * then calls mix, which advances the playing channels. The channels, sounds, volume and hook are
 * shared between the two sides, so the calls that change them hold the device lock.
 */
#include "platform/sdl/audio/channel_mixer.hpp"

#include <algorithm>
#include <cstring>

namespace qv {

// Holds the device lock for a scope, which keeps SDL's callback from running meanwhile. With no
// device open the id is 0 and there is no callback to hold off, so it does nothing.
class ChannelMixer::Locked {
  public:
    explicit Locked(SDL_AudioDeviceID device) : device_(device) {
        if (device_ != 0) SDL_LockAudioDevice(device_);
    }
    ~Locked() {
        if (device_ != 0) SDL_UnlockAudioDevice(device_);
    }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

  private:
    SDL_AudioDeviceID device_;
};

namespace {

// SDL already holds the device lock while it runs this, so mix takes none itself.
void SDLCALL mixDevice(void* mixer, Uint8* out, int bytes) {
    static_cast<ChannelMixer*>(mixer)->mix(out, bytes);
}

}  // namespace

ChannelMixer::~ChannelMixer() {
    // Closing waits for a callback in progress, so nothing plays from here on.
    if (device_ != 0) SDL_CloseAudioDevice(device_);
}

bool ChannelMixer::openDevice(int rate, int channels, int bufferFrames, std::string& error) {
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = format_;
    want.channels = Uint8(channels);
    want.samples = Uint16(bufferFrames);
    want.callback = mixDevice;
    want.userdata = this;
    // No changes allowed: where the hardware differs, SDL converts, so the samples the game
    // renders at its own rate go out as they are.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (device_ == 0) {
        error = SDL_GetError();
        return false;
    }
    // SDL opens a device paused; the callback starts only with this call.
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

// Keeps the pointer and copies nothing, so the samples must outlive their use here. The count is
// in 16-bit values, the stored length in bytes: 500 samples make 1000. The lock matters because
// push_back may move the entries mix is reading.
int ChannelMixer::addSound(const std::int16_t* samples, std::size_t count) {
    Locked locked(device_);
    sounds_.push_back(
        {reinterpret_cast<const Uint8*>(samples), std::uint32_t(count * sizeof(std::int16_t))});
    return int(sounds_.size()) - 1;
}

int ChannelMixer::play(int sound, bool loop) {
    // An empty sound must not reach a channel: looping, it would never advance mix's inner loop,
    // which would not end.
    if (sound < 0 || std::size_t(sound) >= sounds_.size() ||
        sounds_[std::size_t(sound)].length == 0)
        return -1;
    Locked locked(device_);
    auto idle = std::find_if(channels_.begin(), channels_.end(),
                             [](const Channel& c) { return c.sound < 0; });
    // With all channels busy, the one started longest ago is cut off and reused. starts_ grows
    // with each play, so the smallest value is the oldest.
    if (idle == channels_.end()) {
        idle = std::min_element(
            channels_.begin(), channels_.end(),
            [](const Channel& a, const Channel& b) { return a.started < b.started; });
    }
    *idle = Channel{sound, 0, loop, ++starts_};
    return int(idle - channels_.begin());
}

void ChannelMixer::halt(int channel) {
    if (channel < 0 || channel >= kChannels) return;
    Locked locked(device_);
    // A negative sound marks the channel idle; play overwrites the remaining fields on reuse.
    channels_[std::size_t(channel)].sound = -1;
}

void ChannelMixer::setVolume(int volume) {
    Locked locked(device_);
    volume_ = std::clamp(volume, 0, int(kMaxVolume));
}

void ChannelMixer::hookMusic(MusicHook hook, void* data) {
    Locked locked(device_);
    // Hook and data change under one lock, so mix never pairs a new hook with old data.
    music_ = hook;
    musicData_ = hook != nullptr ? data : nullptr;
}

int ChannelMixer::playingChannels() const {
    Locked locked(device_);
    return int(std::count_if(channels_.begin(), channels_.end(),
                             [](const Channel& c) { return c.sound >= 0; }));
}

void ChannelMixer::mix(Uint8* out, int bytes) {
    // The song first: its hook writes the whole buffer (silence when it has nothing).
    if (music_ != nullptr) {
        music_(musicData_, out, bytes);
    } else {
        std::memset(out, 0, std::size_t(bytes));
    }
    const auto length = std::uint32_t(bytes);
    for (Channel& channel : channels_) {
        std::uint32_t at = 0;
        // Fills the buffer from this channel, wrapping as often as needed. A looping sound of 1000
        // bytes in a 2048-byte buffer gives 1000, 1000 and 48, and resumes at 48 next time; played
        // once, it goes idle after the first 1000.
        while (channel.sound >= 0 && at < length) {
            const Sound& sound = sounds_[std::size_t(channel.sound)];
            std::uint32_t take = std::min(sound.length - channel.position, length - at);
            // SDL's own mixing, with its clipping at full scale; volume 0 adds nothing.
            SDL_MixAudioFormat(out + at, sound.bytes + channel.position, format_, take, volume_);
            at += take;
            channel.position += take;
            if (channel.position < sound.length) continue;
            channel.position = 0;
            if (!channel.loop) channel.sound = -1;
        }
    }
}

std::unique_ptr<EffectMixer> openEffectMixer(int rate, int channels, int bufferFrames,
                                             std::string& error) {
    // SDL keeps the mixer's address as callback data, so it lives on the heap, where handing over
    // the pointer does not move it.
    auto mixer = std::make_unique<ChannelMixer>();
    if (!mixer->openDevice(rate, channels, bufferFrames, error)) return nullptr;
    return mixer;
}

}  // namespace qv
