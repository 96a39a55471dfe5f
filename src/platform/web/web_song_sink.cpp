#include "platform/web/web_song_sink.hpp"

#include <emscripten.h>

namespace qv::web {

namespace {

WebSongSink* current = nullptr;

// The worklet is made on the page's audio context (web_audio.cpp made it) from song_worklet.js
// and song.wasm, both fetched; until it runs, what the game asks for waits in order.
// clang-format off
EM_JS(int, qv_web_song_worklet_begin, (int rate), {
    var context = Module['SDL2'] && Module['SDL2'].audioContext;
    if (!context || context.sampleRate !== rate || !context.audioWorklet ||
        typeof AudioWorkletNode === 'undefined') return 0;
    var songs = Module.qvSongs = { node: null, waiting: [] };
    songs.send = function (message) {
        if (songs.node) songs.node.port.postMessage(message);
        else if (songs.waiting) songs.waiting.push(message);
    };
    Promise.all([
        context.audioWorklet.addModule('song_worklet.js'),
        fetch('song.wasm').then(function (r) {
            return r.ok ? r.arrayBuffer() : Promise.reject(new Error('song.wasm: ' + r.status));
        })
    ]).then(function (loaded) {
        var node = new AudioWorkletNode(context, 'qv-song', {
            numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2],
            processorOptions: { bytes: loaded[1] } });
        node.onprocessorerror = function () {
            console.error("the songs' audio worklet stopped; the songs play on the page");
            songs.node = null;
            songs.waiting = null;
            Module.ccall('qv_web_song_worklet_failed', null, [], []);
        };
        node.connect(context.destination);
        songs.node = node;
        songs.waiting.forEach(function (m) { node.port.postMessage(m); });
        songs.waiting = null;
    }).catch(function (e) {
        console.error("the songs' audio worklet could not be made (" + e.message +
                      "); the songs play on the page");
        songs.waiting = null;
        Module.ccall('qv_web_song_worklet_failed', null, [], []);
    });
    return 1;
});
EM_JS(void, qv_web_song_play, (int clipIndex), { Module.qvSongs.send({ play: clipIndex }); });
EM_JS(void, qv_web_song_stop, (), { Module.qvSongs.send({ stop: true }); });
EM_JS(void, qv_web_song_muted, (int muted), { Module.qvSongs.send({ muted: !!muted }); });
// clang-format on

}  // namespace

WebSongSink::WebSongSink(std::unique_ptr<AudioSink> effects, const SoundBank& bank)
    : effects_(std::move(effects)), bank_(bank) {
    worklet_ = qv_web_song_worklet_begin(bank.sampleRate()) == 1;
    if (worklet_) current = this;
}

WebSongSink::~WebSongSink() {
    if (current == this) current = nullptr;
}

void WebSongSink::play(std::uint64_t sourceId, ClipId clip, bool loop) {
    if (!worklet_ || !bank_.isSong(clip)) {
        // A source plays one clip at a time: a song it had ends with this sound.
        if (songSource_ == sourceId) stop(sourceId);
        effects_->play(sourceId, clip, loop);
        return;
    }
    // One song at a time, as on the desktop: a new one replaces it, from its beginning.
    effects_->stop(sourceId);
    songSource_ = sourceId;
    song_ = clip;
    qv_web_song_play(int(clip.index));
}

void WebSongSink::stop(std::uint64_t sourceId) {
    if (worklet_ && songSource_ == sourceId) {
        songSource_ = 0;
        qv_web_song_stop();
    }
    effects_->stop(sourceId);
}

void WebSongSink::release(std::uint64_t sourceId) {
    effects_->release(sourceId);
}

void WebSongSink::setMuted(bool muted) {
    effects_->setMuted(muted);
    if (worklet_) qv_web_song_muted(muted ? 1 : 0);
}

bool WebSongSink::muted() const {
    return effects_->muted();
}

void WebSongSink::workletFailed() {
    if (!worklet_) return;
    worklet_ = false;
    std::uint64_t source = songSource_;
    songSource_ = 0;
    // The song starts over on the page: where the worklet had got to is not known here.
    if (source != 0) effects_->play(source, song_, true);
}

}  // namespace qv::web

extern "C" EMSCRIPTEN_KEEPALIVE void qv_web_song_worklet_failed() {
    if (qv::web::current != nullptr) qv::web::current->workletFailed();
}
