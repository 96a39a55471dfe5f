#include "platform/sdl/audio/sdl_audio_sink.hpp"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "platform/sdl/audio/effect_mixer.hpp"
#include "platform/services/log.hpp"

namespace qv {

namespace {

constexpr int kMixChannels = EffectMixer::kChannels;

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
    explicit Device(std::unique_ptr<EffectMixer> mixer) : mix(std::move(mixer)) {}
    // By clip index: an effect's samples and the mixer's number for them (-1 for none), or
    // whether it is a song.
    std::vector<std::vector<std::int16_t>> samples;
    std::vector<int> sounds;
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
    // Declared last, so the device closes (and its callback ends) before the samples go.
    std::unique_ptr<EffectMixer> mix;

    ~Device() {
        mix.reset();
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
    std::unique_ptr<EffectMixer> mixer =
        openEffectMixer(bank.sampleRate(), bank.channels(), bufferFrames, why);
    if (!mixer) {
        message = "audio: no sound, no audio device: " + why;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // From here the device owns the mixer and closes it, whatever else fails.
    auto device = std::make_unique<Device>(std::move(mixer));
    EffectMixer& mix = *device->mix;
    device->feed.channels = bank.channels();
    std::size_t count = bank.clipCount();
    device->samples.resize(count);
    device->sounds.assign(count, -1);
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
        // The mixer keeps a pointer into `samples`, which live as long as the device.
        device->sounds[i] = mix.addSound(samples.data(), samples.size());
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
    device_->mix->hookMusic(nullptr, nullptr);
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
    device_->mix->hookMusic(feedMusic, &device_->feed);
    device_->hooked = true;
}

void SdlAudioSink::playEffect(std::uint64_t sourceId, int effect, bool loop) {
    int channel = device_->mix->play(device_->sounds[std::size_t(effect)], loop);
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
    bool effect = at < device_->sounds.size() && device_->sounds[at] >= 0;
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
        device_->mix->halt(channel);
        device_->channelTaken[at] = false;
    }
}

void SdlAudioSink::setMuted(bool muted) {
    muted_ = muted;
    if (!device_) return;
    device_->feed.muted.store(muted, std::memory_order_relaxed);
    device_->mix->setVolume(muted ? 0 : EffectMixer::kMaxVolume);
}

}  // namespace qv

namespace qv {

int SdlAudioSink::playingEffects() const {
    return device_ ? device_->mix->playingChannels() : 0;
}

int SdlAudioSink::effectsVolume() const {
    return device_ ? device_->mix->volume() : 0;
}

const void* SdlAudioSink::songFeed() const {
    return device_ ? device_->mix->musicData() : nullptr;
}

}  // namespace qv
