/*
 * Plays effects and the song through SDL2_mixer, whose device, channels and hook are global to the
 * process. The opening function therefore sets up the device and channels before it makes the
 * object, which itself holds just the chunks, and the destructor closes what was opened.
 */
#include <SDL_mixer.h>

#include <vector>

#include "platform/sdl/audio/effect_mixer.hpp"

namespace qv {

namespace {

// A page's mixer: SDL2_mixer, linked in (a page has no shared libraries to spare).
class SdlMixerEffects : public EffectMixer {
  public:
    ~SdlMixerEffects() override {
        // The hook and channels stop first, so nothing is playing a chunk when it is freed.
        // Freeing a quick-loaded chunk leaves the caller's samples alone.
        Mix_HookMusic(nullptr, nullptr);
        Mix_HaltChannel(-1);
        for (Mix_Chunk* chunk : chunks_) Mix_FreeChunk(chunk);
        Mix_CloseAudio();
    }
    int addSound(const std::int16_t* samples, std::size_t count) override {
        // QuickLoad keeps the pointer and does not copy.
        chunks_.push_back(
            Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(const_cast<std::int16_t*>(samples)),
                              Uint32(count * sizeof(std::int16_t))));
        // A failed load still takes a number, as a null entry that `play` answers with -1.
        return int(chunks_.size()) - 1;
    }
    int play(int sound, bool loop) override {
        if (sound < 0 || std::size_t(sound) >= chunks_.size() || !chunks_[std::size_t(sound)])
            return -1;
        Mix_Chunk* chunk = chunks_[std::size_t(sound)];
        // SDL2_mixer counts repeats: 0 plays once, -1 loops forever.
        int loops = loop ? -1 : 0;
        int channel = Mix_PlayChannel(-1, chunk, loops);
        // No channel was free, so the sound replaces the one on the longest-playing channel.
        if (channel < 0) {
            int oldest = Mix_GroupOldest(-1);
            if (oldest >= 0) channel = Mix_PlayChannel(oldest, chunk, loops);
        }
        return channel;
    }
    void halt(int channel) override { Mix_HaltChannel(channel); }
    void setVolume(int volume) override { Mix_Volume(-1, volume); }
    void hookMusic(MusicHook hook, void* data) override { Mix_HookMusic(hook, data); }
    int playingChannels() const override { return Mix_Playing(-1); }
    // A volume of -1 asks without changing anything.
    int volume() const override { return Mix_Volume(-1, -1); }
    void* musicData() const override { return Mix_GetMusicHookData(); }

  private:
    std::vector<Mix_Chunk*> chunks_;
};

}  // namespace

std::unique_ptr<EffectMixer> openEffectMixer(int rate, int channels, int bufferFrames,
                                             std::string& error) {
    // The final 0 allows no format changes, so SDL converts if the hardware differs.
    if (Mix_OpenAudioDevice(rate, AUDIO_S16SYS, channels, bufferFrames, nullptr, 0) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    Mix_AllocateChannels(EffectMixer::kChannels);
    return std::make_unique<SdlMixerEffects>();
}

}  // namespace qv
