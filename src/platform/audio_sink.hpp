#pragma once
#include <cstdint>
#include <string_view>

namespace qv {

// Where audio sources send their sound. The desktop front-end plays it; the headless runner
// records it in the trace. Called on the frame loop's thread only.
class AudioSink {
  public:
    virtual ~AudioSink() = default;
    // Starts `clip` on the source from its beginning; a clip already playing on that source
    // restarts. Songs loop, effects play once.
    virtual void play(std::uint64_t sourceId, std::string_view clip, bool loop) = 0;
    // Stops whatever the source plays; a silent source ignores it.
    virtual void stop(std::uint64_t sourceId) = 0;
    virtual void setMuted(bool muted) = 0;
    virtual bool muted() const = 0;
};

// The names of every clip the scenes use. Songs are in the song-list order.
namespace clips {
inline constexpr std::string_view buttonClick = "buttonClick";
inline constexpr std::string_view rayShot = "rayShot";
inline constexpr std::string_view explosion = "explosion";
inline constexpr std::string_view medalBronze = "medalBronze";
inline constexpr std::string_view medalSilver = "medalSilver";
inline constexpr std::string_view medalGold = "medalGold";
inline constexpr std::string_view gameOver = "gameOver";
inline constexpr std::string_view bootVoice = "bootVoice";
inline constexpr std::string_view songs[4] = {"Jungle Storm", "Modular Shift",
                                              "Artifacts From The Future", "Spontaneous Crash"};
}  // namespace clips

}  // namespace qv
