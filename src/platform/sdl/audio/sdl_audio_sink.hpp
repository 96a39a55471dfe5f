#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio_sink.hpp"
#include "platform/sound_bank.hpp"

namespace qv {

class Log;

// Plays the game's sound through SDL2_mixer: the bank's effects are rendered once at open and
// played on mixer channels, its songs stream through the music hook. Without an
// audio device it is a sink that stays silent, so the game runs the same either way.
class SdlAudioSink : public AudioSink {
  public:
    // Never null. Logs one line: what device it plays on, or why it stays silent.
    static std::unique_ptr<SdlAudioSink> open(Log& log, const SoundBank& bank);
    ~SdlAudioSink() override;
    SdlAudioSink(const SdlAudioSink&) = delete;
    SdlAudioSink& operator=(const SdlAudioSink&) = delete;

    void play(std::uint64_t sourceId, ClipId clip, bool loop) override;
    void stop(std::uint64_t sourceId) override;
    void setMuted(bool muted) override;
    bool muted() const override { return muted_; }

    // False when no device could be opened and nothing will ever be heard.
    bool hasDevice() const { return device_ != nullptr; }

  private:
    struct Device;

    SdlAudioSink(Log& log, std::unique_ptr<Device> device);
    void stopSong();
    void playSong(std::uint64_t sourceId, int song);
    void playEffect(std::uint64_t sourceId, int effect, bool loop);

    Log& log_;
    std::unique_ptr<Device> device_;
    bool muted_ = false;
    std::vector<std::string> unknownClips_;  // each reported once
};

}  // namespace qv
