#include "platform/sdl/audio/sdl_audio_sink.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "platform/sdl/audio/synth_effects.hpp"
#include "platform/sdl/audio/synth_format.hpp"
#include "platform/sdl/audio/synth_song_stream.hpp"
#include "platform/services/log.hpp"

namespace qv {

namespace {

constexpr int kMixChannels = 32;
constexpr int kChunkFrames = 1024;

constexpr std::array<std::string_view, 8> kEffects = {
    clips::buttonClick, clips::rayShot,   clips::explosion, clips::medalBronze,
    clips::medalSilver, clips::medalGold, clips::gameOver,  clips::bootVoice};

int effectIndex(std::string_view clip) {
    for (std::size_t i = 0; i < kEffects.size(); ++i) {
        if (kEffects[i] == clip) return int(i);
    }
    return -1;
}

int songIndex(std::string_view clip) {
    for (int i = 0; i < synth::kSongCount; ++i) {
        if (clips::songs[i] == clip) return i;
    }
    return -1;
}

// What the audio thread may touch: the song being streamed and the mute flag, nothing else.
struct MusicFeed {
    std::atomic<synth::SongStream*> stream{nullptr};
    std::atomic<bool> muted{false};
    // Set while the audio thread is inside a stream. The game thread clears `stream` and then
    // waits for this to drop before it touches the stream: a wait of at most one callback.
    std::atomic<bool> rendering{false};
};

void SDLCALL feedMusic(void* data, Uint8* out, int bytes) {
    auto* feed = static_cast<MusicFeed*>(data);
    feed->rendering.store(true);
    synth::SongStream* stream = feed->stream.load();
    int frames = bytes / int(sizeof(std::int16_t) * synth::kChannels);
    if (stream != nullptr && frames > 0) {
        // The mixer's buffer is S16 stereo at 48 kHz, exactly what the synthesizer makes.
        stream->render(reinterpret_cast<std::int16_t*>(out), frames);
    }
    // A muted song keeps running, so unmuting comes back where the music would have been.
    if (stream == nullptr || feed->muted.load(std::memory_order_relaxed)) {
        std::memset(out, 0, std::size_t(bytes));
    }
    feed->rendering.store(false);
}

}  // namespace

struct SdlAudioSink::Device {
    std::array<std::vector<std::int16_t>, kEffects.size()> samples;
    std::array<Mix_Chunk*, kEffects.size()> chunks{};
    std::array<std::unique_ptr<synth::SongStream>, synth::kSongCount> songs;
    MusicFeed feed;
    bool hooked = false;
    std::uint64_t songSource = 0;
    // Which source started each channel; a channel that finished on its own keeps its entry
    // until another sound takes the channel, which is harmless (see stop).
    std::array<std::uint64_t, kMixChannels> channelSource{};
    std::array<bool, kMixChannels> channelTaken{};

    ~Device() {
        Mix_HookMusic(nullptr, nullptr);
        Mix_HaltChannel(-1);
        for (Mix_Chunk* chunk : chunks) {
            if (chunk != nullptr) Mix_FreeChunk(chunk);
        }
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
};

std::unique_ptr<SdlAudioSink> SdlAudioSink::open(Log& log) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log.warning(std::string("audio: no sound, audio driver unavailable: ") + SDL_GetError());
        return std::unique_ptr<SdlAudioSink>(new SdlAudioSink(log, nullptr));
    }
    if (Mix_OpenAudioDevice(synth::kSampleRate, AUDIO_S16SYS, synth::kChannels, kChunkFrames,
                            nullptr, 0) != 0) {
        log.warning(std::string("audio: no sound, no audio device: ") + Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return std::unique_ptr<SdlAudioSink>(new SdlAudioSink(log, nullptr));
    }
    // From here the device owns the mixer and closes it, whatever else fails.
    auto device = std::make_unique<Device>();
    Mix_AllocateChannels(kMixChannels);
    for (std::size_t i = 0; i < kEffects.size(); ++i) {
        device->samples[i] = synth::renderEffect(kEffects[i]);
        auto& samples = device->samples[i];
        // QuickLoad keeps a pointer into `samples`, which lives as long as the chunk.
        device->chunks[i] = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(samples.data()),
                                              Uint32(samples.size() * sizeof(std::int16_t)));
    }
    for (int song = 0; song < synth::kSongCount; ++song) {
        device->songs[std::size_t(song)] = std::make_unique<synth::SongStream>(song);
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    log.info(std::string("audio: 48000 Hz stereo on ") + (driver != nullptr ? driver : "?"));
    return std::unique_ptr<SdlAudioSink>(new SdlAudioSink(log, std::move(device)));
}

SdlAudioSink::SdlAudioSink(Log& log, std::unique_ptr<Device> device)
    : log_(log), device_(std::move(device)) {}

SdlAudioSink::~SdlAudioSink() = default;

void SdlAudioSink::stopSong() {
    if (!device_->hooked) return;
    // Both sides use sequentially consistent atomics: either the callback sees no stream, or
    // this thread sees it rendering and waits. A vanished device runs no callback, so this
    // never waits on it.
    device_->feed.stream.store(nullptr);
    while (device_->feed.rendering.load()) std::this_thread::yield();
    Mix_HookMusic(nullptr, nullptr);
    device_->hooked = false;
    device_->songSource = 0;
}

void SdlAudioSink::playSong(std::uint64_t sourceId, int song) {
    stopSong();
    synth::SongStream* stream = device_->songs[std::size_t(song)].get();
    stream->restart();
    device_->feed.stream.store(stream);
    device_->songSource = sourceId;
    Mix_HookMusic(feedMusic, &device_->feed);
    device_->hooked = true;
}

void SdlAudioSink::playEffect(std::uint64_t sourceId, int effect, bool loop) {
    Mix_Chunk* chunk = device_->chunks[std::size_t(effect)];
    if (chunk == nullptr) return;
    int loops = loop ? -1 : 0;
    int channel = Mix_PlayChannel(-1, chunk, loops);
    if (channel < 0) {
        // Every channel busy: the sound that started longest ago gives way.
        int oldest = Mix_GroupOldest(-1);
        if (oldest >= 0) channel = Mix_PlayChannel(oldest, chunk, loops);
    }
    if (channel >= 0 && channel < kMixChannels) {
        device_->channelSource[std::size_t(channel)] = sourceId;
        device_->channelTaken[std::size_t(channel)] = true;
    }
}

void SdlAudioSink::play(std::uint64_t sourceId, std::string_view clip, bool loop) {
    if (!device_) return;
    int song = songIndex(clip);
    int effect = song < 0 ? effectIndex(clip) : -1;
    if (song < 0 && effect < 0) {
        if (std::find(unknownClips_.begin(), unknownClips_.end(), clip) == unknownClips_.end()) {
            unknownClips_.emplace_back(clip);
            log_.warning("audio: no clip named \"" + std::string(clip) + "\"");
        }
        return;
    }
    // A source plays one clip at a time: whatever it played before ends here.
    stop(sourceId);
    // Songs are endless streams and always loop.
    if (song >= 0) {
        playSong(sourceId, song);
    } else {
        playEffect(sourceId, effect, loop);
    }
}

void SdlAudioSink::stop(std::uint64_t sourceId) {
    if (!device_) return;
    if (device_->hooked && device_->songSource == sourceId) stopSong();
    for (int channel = 0; channel < kMixChannels; ++channel) {
        auto at = std::size_t(channel);
        if (!device_->channelTaken[at] || device_->channelSource[at] != sourceId) continue;
        // The channel may have finished on its own; halting an idle channel does nothing.
        Mix_HaltChannel(channel);
        device_->channelTaken[at] = false;
    }
}

void SdlAudioSink::setMuted(bool muted) {
    muted_ = muted;
    if (!device_) return;
    device_->feed.muted.store(muted, std::memory_order_relaxed);
    Mix_Volume(-1, muted ? 0 : MIX_MAX_VOLUME);
}

}  // namespace qv
