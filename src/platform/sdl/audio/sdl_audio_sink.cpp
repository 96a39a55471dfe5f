#include "platform/sdl/audio/sdl_audio_sink.hpp"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "platform/sdl/audio/mixer_library.hpp"
#include "platform/services/log.hpp"

namespace qv {

namespace {

constexpr int kMixChannels = 32;

// What the audio thread may touch: the song being streamed and the mute flag, nothing else.
struct MusicFeed {
    std::atomic<SampleStream*> stream{nullptr};
    std::atomic<bool> muted{false};
    // Set while the audio thread is inside a stream. The game thread clears `stream` and then
    // waits for this to drop before it touches the stream: a wait of at most one callback.
    std::atomic<bool> rendering{false};
    int channels = 2;
};

void SDLCALL feedMusic(void* data, Uint8* out, int bytes) {
    auto* feed = static_cast<MusicFeed*>(data);
    feed->rendering.store(true);
    SampleStream* stream = feed->stream.load();
    int frames = bytes / int(sizeof(std::int16_t) * feed->channels);
    if (stream != nullptr && frames > 0) {
        // The mixer was opened at the bank's own rate and channel count.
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
    explicit Device(const MixerLibrary& library) : mix(library) {}
    const MixerLibrary& mix;
    // By clip index: an effect's samples and chunk, or whether it is a song.
    std::vector<std::vector<std::int16_t>> samples;
    std::vector<Mix_Chunk*> chunks;
    std::vector<bool> songs;
    // The song playing or played last, made when it starts: one plays at a time, and each
    // song's synthesizer holds its delay lines and reverb (about 0.3 MB).
    const SoundBank* bank = nullptr;
    std::unique_ptr<SampleStream> song;
    int songIndex = -1;
    MusicFeed feed;
    bool hooked = false;
    std::uint64_t songSource = 0;
    // Which source started each channel; a channel that finished on its own keeps its entry
    // until another sound takes the channel, which is harmless (see stop).
    std::array<std::uint64_t, kMixChannels> channelSource{};
    std::array<bool, kMixChannels> channelTaken{};

    ~Device() {
        mix.HookMusic(nullptr, nullptr);
        mix.HaltChannel(-1);
        for (Mix_Chunk* chunk : chunks) {
            if (chunk != nullptr) mix.FreeChunk(chunk);
        }
        mix.CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
};

std::unique_ptr<SdlAudioSink::Device> SdlAudioSink::openDevice(const SoundBank& bank,
                                                               int bufferFrames,
                                                               std::string& message, bool& failed) {
    failed = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        message = std::string("audio: no sound, audio driver unavailable: ") + SDL_GetError();
        return nullptr;
    }
    std::string why;
    const MixerLibrary* mix = loadMixerLibrary(why);
    if (!mix) {
        message = "audio: no sound, " + why;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    if (mix->OpenAudioDevice(bank.sampleRate(), AUDIO_S16SYS, bank.channels(), bufferFrames,
                             nullptr, 0) != 0) {
        message = std::string("audio: no sound, no audio device: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // From here the device owns the mixer and closes it, whatever else fails.
    auto device = std::make_unique<Device>(*mix);
    mix->AllocateChannels(kMixChannels);
    device->feed.channels = bank.channels();
    std::size_t count = bank.clipCount();
    device->samples.resize(count);
    device->chunks.assign(count, nullptr);
    device->songs.assign(count, false);
    device->bank = &bank;
    for (std::size_t i = 0; i < count; ++i) {
        ClipId clip = bank.clipAt(i);
        if (bank.isSong(clip)) {
            device->songs[i] = true;
            continue;
        }
        auto& samples = device->samples[i] = bank.renderEffect(clip);
        if (samples.empty()) continue;
        // QuickLoad keeps a pointer into `samples`, which lives as long as the chunk.
        device->chunks[i] = mix->QuickLoad_RAW(reinterpret_cast<Uint8*>(samples.data()),
                                               Uint32(samples.size() * sizeof(std::int16_t)));
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    message = "audio: " + std::to_string(bank.sampleRate()) +
              (bank.channels() == 2 ? " Hz stereo on " : " Hz on ") +
              (driver != nullptr ? driver : "?");
    failed = false;
    return device;
}

std::unique_ptr<SdlAudioSink> SdlAudioSink::open(Log& log, const SoundBank& bank,
                                                 int bufferFrames) {
    std::string message;
    bool failed = false;
    std::unique_ptr<Device> device = openDevice(bank, bufferFrames, message, failed);
    if (failed)
        log.warning(message);
    else
        log.info(message);
    return std::unique_ptr<SdlAudioSink>(new SdlAudioSink(log, std::move(device)));
}

// The device being opened on its own thread: the thread writes the result, then `done`.
struct SdlAudioSink::Opening {
    std::thread thread;
    std::atomic<bool> done{false};
    std::unique_ptr<Device> device;
    std::string message;
    bool failed = false;
};

std::unique_ptr<SdlAudioSink> SdlAudioSink::openLater(Log& log, const SoundBank& bank) {
    auto sink = std::unique_ptr<SdlAudioSink>(new SdlAudioSink(log, nullptr));
    sink->bank_ = &bank;
    // A handful of sounds at most are asked for before the device is there.
    sink->waiting_.reserve(16);
    return sink;
}

void SdlAudioSink::beginOpening() {
    if (!bank_ || opening_) return;
    opening_ = std::make_unique<Opening>();
    Opening* o = opening_.get();
    const SoundBank* bank = bank_;
    o->thread = std::thread([o, bank] {
        o->device = openDevice(*bank, kDefaultBufferFrames, o->message, o->failed);
        o->done.store(true, std::memory_order_release);
    });
}

void SdlAudioSink::poll() {
    if (!opening_ || !opening_->done.load(std::memory_order_acquire)) return;
    opening_->thread.join();
    device_ = std::move(opening_->device);
    if (opening_->failed)
        log_.warning(opening_->message);
    else
        log_.info(opening_->message);
    opening_.reset();
    bank_ = nullptr;
    if (!device_) {
        waiting_.clear();
        return;
    }
    setMuted(muted_);
    std::vector<Waiting> waiting;
    waiting.swap(waiting_);
    for (const Waiting& w : waiting) startNow(w.sourceId, w.clip, w.loop);
}

SdlAudioSink::SdlAudioSink(Log& log, std::unique_ptr<Device> device)
    : log_(log), device_(std::move(device)) {}

SdlAudioSink::~SdlAudioSink() {
    // A device still opening is waited for, so that it is closed with the rest.
    if (opening_) {
        opening_->thread.join();
        device_ = std::move(opening_->device);
    }
}

void SdlAudioSink::stopSong() {
    if (!device_->hooked) return;
    // Both sides use sequentially consistent atomics: either the callback sees no stream, or
    // this thread sees it rendering and waits. A vanished device runs no callback, so this
    // never waits on it.
    device_->feed.stream.store(nullptr);
    while (device_->feed.rendering.load()) std::this_thread::yield();
    device_->mix.HookMusic(nullptr, nullptr);
    device_->hooked = false;
    device_->songSource = 0;
}

void SdlAudioSink::playSong(std::uint64_t sourceId, int song) {
    stopSong();
    // The audio thread has left the last song's stream (stopSong waited): it can go.
    if (device_->songIndex != song || !device_->song) {
        device_->song.reset();
        device_->song = device_->bank->song(device_->bank->clipAt(std::size_t(song)));
        device_->songIndex = song;
    }
    SampleStream* stream = device_->song.get();
    if (!stream) return;
    stream->restart();
    device_->feed.stream.store(stream);
    device_->songSource = sourceId;
    device_->mix.HookMusic(feedMusic, &device_->feed);
    device_->hooked = true;
}

void SdlAudioSink::playEffect(std::uint64_t sourceId, int effect, bool loop) {
    Mix_Chunk* chunk = device_->chunks[std::size_t(effect)];
    if (chunk == nullptr) return;
    int loops = loop ? -1 : 0;
    const MixerLibrary& mix = device_->mix;
    int channel = mix.PlayChannel(-1, chunk, loops);
    if (channel < 0) {
        // Every channel busy: the sound that started longest ago gives way.
        int oldest = mix.GroupOldest(-1);
        if (oldest >= 0) channel = mix.PlayChannel(oldest, chunk, loops);
    }
    if (channel >= 0 && channel < kMixChannels) {
        device_->channelSource[std::size_t(channel)] = sourceId;
        device_->channelTaken[std::size_t(channel)] = true;
    }
}

void SdlAudioSink::play(std::uint64_t sourceId, ClipId clip, bool loop) {
    poll();
    if (!device_ && bank_) {
        // Not open yet: the source's earlier wish gives way, as a playing clip would.
        std::erase_if(waiting_, [&](const Waiting& w) { return w.sourceId == sourceId; });
        if (waiting_.size() < waiting_.capacity()) waiting_.push_back({sourceId, clip, loop});
        return;
    }
    startNow(sourceId, clip, loop);
}

void SdlAudioSink::startNow(std::uint64_t sourceId, ClipId clip, bool loop) {
    if (!device_) return;
    std::size_t at = clip.index;
    bool song = at < device_->songs.size() && device_->songs[at];
    bool effect = at < device_->chunks.size() && device_->chunks[at];
    if (!song && !effect) {
        if (std::find(unknownClips_.begin(), unknownClips_.end(), clip.name) ==
            unknownClips_.end()) {
            unknownClips_.emplace_back(clip.name);
            log_.warning("audio: no sound for the clip \"" + std::string(clip.name) + "\"");
        }
        return;
    }
    // A source plays one clip at a time: whatever it played before ends here.
    stop(sourceId);
    // Songs are endless streams and always loop.
    if (song) {
        playSong(sourceId, int(at));
    } else {
        playEffect(sourceId, int(at), loop);
    }
}

void SdlAudioSink::stop(std::uint64_t sourceId) {
    poll();
    std::erase_if(waiting_, [&](const Waiting& w) { return w.sourceId == sourceId; });
    if (!device_) return;
    if (device_->hooked && device_->songSource == sourceId) stopSong();
    for (int channel = 0; channel < kMixChannels; ++channel) {
        auto at = std::size_t(channel);
        if (!device_->channelTaken[at] || device_->channelSource[at] != sourceId) continue;
        // The channel may have finished on its own; halting an idle channel does nothing.
        device_->mix.HaltChannel(channel);
        device_->channelTaken[at] = false;
    }
}

void SdlAudioSink::setMuted(bool muted) {
    muted_ = muted;
    if (!device_) return;
    device_->feed.muted.store(muted, std::memory_order_relaxed);
    device_->mix.Volume(-1, muted ? 0 : MIX_MAX_VOLUME);
}

}  // namespace qv
