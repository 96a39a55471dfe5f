// The songs for the page's audio worklet: the game's own synthesizer built as a small wasm
// module of its own (no JavaScript glue), so the song is made on the browser's audio thread
// instead of the page's. The worklet (song_worklet.js) calls these functions; the samples are
// the ones GameSoundBank streams on the desktop, from the same sources.
#include <cstdint>
#include <memory>
#include <vector>

#include "music/game_sound_bank.hpp"

namespace {

// A render quantum of Web Audio is 128 frames; a little room beyond it costs nothing.
constexpr int kMaxFrames = 1024;

struct Songs {
    qv::GameSoundBank bank;
    // By clip index, as the desktop's sink keeps them: made once, restarted on every play.
    std::vector<std::unique_ptr<qv::SampleStream>> streams;
    qv::SampleStream* playing = nullptr;
    std::int16_t samples[kMaxFrames * 2] = {};

    Songs() {
        streams.resize(bank.clipCount());
        for (std::size_t i = 0; i < streams.size(); ++i) {
            qv::ClipId clip = bank.clipAt(i);
            if (bank.isSong(clip)) streams[i] = bank.song(clip);
        }
    }
};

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
}
