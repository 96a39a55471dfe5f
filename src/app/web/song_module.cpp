// The game's sound for the page's audio worklet: the game's own synthesizer built as a small
// wasm module of its own (no JavaScript glue), so the songs and the effects are made and mixed
// on the browser's audio thread instead of the page's. The worklet (song_worklet.js) calls
// these functions; the samples are the ones GameSoundBank makes on the desktop, from the same
// sources, and they are mixed as the desktop's SDL_mixer mixes them: the song first, then each
// of 32 channels added in order, each sum held within 16 bits.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "music/game_sound_bank.hpp"

namespace {

// A render quantum of Web Audio is 128 frames; a little room beyond it costs nothing.
constexpr int kMaxFrames = 1024;

// As many effects at once as the desktop's mixer plays.
constexpr int kEffectChannels = 32;

struct Channel {
    const std::vector<std::int16_t>* samples = nullptr;  // none: the channel is free
    std::size_t at = 0;                                  // the next sample
    bool loop = false;
    std::uint64_t source = 0;
    std::uint64_t started = 0;  // which play this was, for the oldest to give way
};

struct Songs {
    qv::GameSoundBank bank;
    // By clip index, as the desktop's sink keeps them: made once, restarted on every play.
    std::vector<std::unique_ptr<qv::SampleStream>> streams;
    qv::SampleStream* playing = nullptr;
    // By clip index: an effect's samples, made once as the worklet starts (on the audio
    // thread: the page's thread never makes them).
    std::vector<std::vector<std::int16_t>> effects;
    Channel channels[kEffectChannels];
    std::uint64_t plays = 0;
    std::int16_t samples[kMaxFrames * 2] = {};
    std::int16_t mixed[kMaxFrames * 2] = {};

    Songs() {
        streams.resize(bank.clipCount());
        effects.resize(bank.clipCount());
        for (std::size_t i = 0; i < streams.size(); ++i) {
            qv::ClipId clip = bank.clipAt(i);
            if (bank.isSong(clip))
                streams[i] = bank.song(clip);
            else
                effects[i] = bank.renderEffect(clip);
        }
    }
};

std::uint64_t sourceOf(std::uint32_t low, std::uint32_t high) {
    return std::uint64_t(high) << 32 | low;
}

// Adds one channel's next frames into `out` (unless `silent`) and moves it on; a channel at its
// end starts over when it loops (within the same frames) and is free otherwise.
void mixChannel(Channel& c, std::int16_t* out, int frames, bool silent) {
    const std::vector<std::int16_t>& from = *c.samples;
    std::size_t wanted = std::size_t(frames) * 2;
    std::size_t done = 0;
    while (done < wanted) {
        std::size_t n = std::min(wanted - done, from.size() - c.at);
        if (!silent) {
            for (std::size_t i = 0; i < n; ++i) {
                int sum = int(out[done + i]) + int(from[c.at + i]);
                out[done + i] = std::int16_t(std::clamp(sum, -32768, 32767));
            }
        }
        done += n;
        c.at += n;
        if (c.at < from.size()) continue;
        c.at = 0;
        if (!c.loop) {
            c.samples = nullptr;
            return;
        }
    }
}

Songs& songs() {
    static Songs instance;
    return instance;
}

}  // namespace

extern "C" {

__attribute__((export_name("qv_song_sample_rate"))) int qv_song_sample_rate() {
    return songs().bank.sampleRate();
}

__attribute__((export_name("qv_song_channels"))) int qv_song_channels() {
    return songs().bank.channels();
}

// Starts the song of this clip index from its beginning; 0 when the index is no song (then
// nothing plays).
__attribute__((export_name("qv_song_play"))) int qv_song_play(int clipIndex) {
    Songs& s = songs();
    s.playing = nullptr;
    if (clipIndex < 0 || std::size_t(clipIndex) >= s.streams.size()) return 0;
    qv::SampleStream* stream = s.streams[std::size_t(clipIndex)].get();
    if (stream == nullptr) return 0;
    stream->restart();
    s.playing = stream;
    return 1;
}

__attribute__((export_name("qv_song_stop"))) void qv_song_stop() {
    songs().playing = nullptr;
}

// The next `frames` frames of the song (interleaved 16-bit, left first), silence when none
// plays; the address stays valid until the next call. At most kMaxFrames.
__attribute__((export_name("qv_song_render"))) const std::int16_t* qv_song_render(int frames) {
    Songs& s = songs();
    if (frames > kMaxFrames) frames = kMaxFrames;
    if (s.playing == nullptr) {
        for (int i = 0; i < frames * 2; ++i) s.samples[i] = 0;
    } else {
        s.playing->render(s.samples, frames);
    }
    return s.samples;
}

// Starts the effect of this clip index from its beginning on the first free channel, or, with
// every channel busy, on the one whose sound started longest ago; `source` (in two halves) is
// the game's audio source, for stopping it. 0 when the index is no effect.
__attribute__((export_name("qv_effect_play"))) int qv_effect_play(int clipIndex,
                                                                  std::uint32_t sourceLow,
                                                                  std::uint32_t sourceHigh,
                                                                  int loop) {
    Songs& s = songs();
    if (clipIndex < 0 || std::size_t(clipIndex) >= s.effects.size()) return 0;
    const std::vector<std::int16_t>& samples = s.effects[std::size_t(clipIndex)];
    if (samples.empty()) return 0;
    Channel* chosen = nullptr;
    for (Channel& c : s.channels) {
        if (c.samples == nullptr) {
            chosen = &c;
            break;
        }
        if (!chosen || c.started < chosen->started) chosen = &c;
    }
    *chosen = {&samples, 0, loop != 0, sourceOf(sourceLow, sourceHigh), ++s.plays};
    return 1;
}

// Ends every effect the source started.
__attribute__((export_name("qv_effect_stop"))) void qv_effect_stop(std::uint32_t sourceLow,
                                                                   std::uint32_t sourceHigh) {
    Songs& s = songs();
    std::uint64_t source = sourceOf(sourceLow, sourceHigh);
    for (Channel& c : s.channels) {
        if (c.samples != nullptr && c.source == source) c.samples = nullptr;
    }
}

// Whether anything would be heard or moved on by the next call (the worklet skips the call
// otherwise).
__attribute__((export_name("qv_sound_idle"))) int qv_sound_idle() {
    Songs& s = songs();
    if (s.playing != nullptr) return 0;
    for (const Channel& c : s.channels) {
        if (c.samples != nullptr) return 0;
    }
    return 1;
}

// The next `frames` frames of everything (the song and the effects mixed), as qv_song_render
// gives them. Muted, the song and the effects go on unheard, so unmuting comes back where they
// would have been.
__attribute__((export_name("qv_sound_render"))) const std::int16_t* qv_sound_render(int frames,
                                                                                    int muted) {
    Songs& s = songs();
    if (frames > kMaxFrames) frames = kMaxFrames;
    const std::int16_t* song = qv_song_render(frames);
    for (int i = 0; i < frames * 2; ++i) s.mixed[i] = muted ? 0 : song[i];
    for (Channel& c : s.channels) {
        if (c.samples != nullptr) mixChannel(c, s.mixed, frames, muted != 0);
    }
    return s.mixed;
}
}
