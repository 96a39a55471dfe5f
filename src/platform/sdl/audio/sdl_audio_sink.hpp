#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/audio_sink.hpp"
#include "platform/sound_bank.hpp"

namespace qv {

class Log;

// Plays the game's sound through a mixer (`EffectMixer`): the bank's effects are rendered once
// at open and played on mixer channels, its songs stream through the music hook.
// Without an audio device (or the library) it is a sink that stays silent, so the game runs
// the same either way. Opening a device can wait (SDL's ALSA back-end looks for devices for up
// to a tenth of a second when there is none), and rendering the effects takes a while too, so the
// window opens it on a thread of its own after its first frame: what is asked to play meanwhile is
// kept and starts once the device is there.
class SdlAudioSink : public AudioSink {
  public:
    // Frames the device asks for at a time: about 21 ms at 48 kHz, quick enough for effects.
    static constexpr int kDefaultBufferFrames = 1024;

    // Never null. Logs one line: what device it plays on, or why it stays silent.
    // `bufferFrames` is the device's buffer (a power of two); `bank` outlives the sink (its
    // songs are made as they start).
    static std::unique_ptr<SdlAudioSink> open(Log& log, const SoundBank& bank,
                                              int bufferFrames = kDefaultBufferFrames);
    // A sink that stays silent until beginOpening, which opens the device on another thread;
    // `bank` outlives the sink.
    static std::unique_ptr<SdlAudioSink> openLater(Log& log, const SoundBank& bank);
    void beginOpening();
    // Takes over a device that finished opening and starts what waited for it; cheap when
    // there is nothing to do. Called on the frame loop's thread (play and stop call it too).
    void poll();
    ~SdlAudioSink() override;
    SdlAudioSink(const SdlAudioSink&) = delete;
    SdlAudioSink& operator=(const SdlAudioSink&) = delete;

    void play(std::uint64_t sourceId, ClipId clip, bool loop) override;
    void stop(std::uint64_t sourceId) override;
    void setMuted(bool muted) override;
    bool muted() const override { return muted_; }

    // False when no device could be opened (or none yet) and nothing will be heard.
    bool hasDevice() const { return device_ != nullptr; }
    // What the mixer plays: effects on channels, their volume, the song's feed (null when no
    // song streams). For tests.
    int playingEffects() const;
    int effectsVolume() const;
    const void* songFeed() const;

  private:
    struct Device;
    struct Opening;
    // What was asked before the device was there, in order.
    struct Waiting {
        std::uint64_t sourceId;
        ClipId clip;
        bool loop;
    };

    SdlAudioSink(Log& log, std::unique_ptr<Device> device);
    static std::unique_ptr<Device> openDevice(const SoundBank& bank, int bufferFrames,
                                              std::string& message, bool& failed);
    void startNow(std::uint64_t sourceId, ClipId clip, bool loop);
    void stopSong();
    void playSong(std::uint64_t sourceId, int song);
    void playEffect(std::uint64_t sourceId, int effect, bool loop);

    Log& log_;
    std::unique_ptr<Device> device_;
    bool muted_ = false;
    std::vector<std::string> unknownClips_;  // each reported once
    const SoundBank* bank_ = nullptr;
    std::unique_ptr<Opening> opening_;
    std::vector<Waiting> waiting_;
};

}  // namespace qv
