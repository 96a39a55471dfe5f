#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "music/synth_delay.hpp"
#include "music/synth_filter.hpp"
#include "music/synth_limiter.hpp"
#include "music/synth_reverb.hpp"
#include "music/synth_song_def.hpp"
#include "music/synth_stutter.hpp"
#include "music/synth_voice.hpp"

namespace qv::synth {

inline constexpr int kSongCount = 4;

// One of the game's four songs as an endless stream: a step sequencer plays the song's
// sections in order and loops back past the intro. Every buffer is made in the constructor,
// so `render` allocates nothing and may run on the audio thread.
class SongStream {
  public:
    // 0 "Jungle Storm", 1 "Modular Shift", 2 "Artifacts From The Future",
    // 3 "Spontaneous Crash"; other values are clamped into that range.
    explicit SongStream(int songIndex);

    // Writes `frames` stereo frames (2 * frames int16 values, left first).
    void render(std::int16_t* out, int frames);
    // Back to the first step of the intro, as freshly constructed.
    void restart();

    int songIndex() const { return index_; }
    // Seconds from the loop point to the end of the arrangement: how long before the music
    // repeats itself exactly.
    double loopSeconds() const;

  private:
    static constexpr int kBlock = 64;

    struct TrackState {
        int firstVoice = 0;
        int voiceCount = 1;
        int nextVoice = 0;
        int rollFrames = -1;  // frames until the second hit of a roll, -1 none
        float rollFrequency = 0.0f;
        float rollVelocity = 0.0f;
    };

    void onStep();
    void playNote(int track, char symbol, std::string_view pattern, int index, int chordRoot);
    void trigger(int track, float frequency, float velocity, int gateFrames);
    // Makes the next block of sound. Its length depends only on where the song is, never on
    // how much the caller asked for, so any buffer size gives the same samples.
    void produceBlock();
    void mixBlock(float* left, float* right, int frames);
    int stepFrames(std::int64_t step) const;
    float degreeSemitones(int degree) const;

    int index_;
    const SongDef* song_;
    int stepFrames_;
    int swingFrames_;
    std::vector<Voice> voices_;
    std::array<TrackState, kMaxTracks> tracks_{};
    StereoDelay delay_;
    Reverb reverb_;
    Stutter stutter_;
    Limiter limiter_;
    Filter masterLeft_;
    Filter masterRight_;

    // Where the sequencer is.
    int arrangementIndex_ = 0;
    int bar_ = 0;
    int step_ = 0;
    std::int64_t songStep_ = 0;
    int untilStep_ = 0;
    const SectionDef* sounding_ = nullptr;
    float progress_ = 0.0f;

    std::array<std::int16_t, kBlock * 2> ready_{};
    int readyFrames_ = 0;
    int readyAt_ = 0;

    std::array<float, kBlock> mixLeft_{};
    std::array<float, kBlock> mixRight_{};
    std::array<float, kBlock> trackLeft_{};
    std::array<float, kBlock> trackRight_{};
    std::array<float, kBlock> delayLeft_{};
    std::array<float, kBlock> delayRight_{};
    std::array<float, kBlock> reverbLeft_{};
    std::array<float, kBlock> reverbRight_{};
};

}  // namespace qv::synth
