#include "platform/web/web_sound_sink.hpp"

#include <emscripten.h>

#include <algorithm>

namespace qv::web {

namespace {

WebSoundSink* current = nullptr;

// The worklet is made on the page's audio context (web_audio.cpp made it) from song_worklet.js
// and song.wasm, both fetched; until it runs, what the game asks for waits in order (the
// context starts only at the player's first touch or key anyway).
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
            console.error("the sound's audio worklet stopped; the sound plays on the page");
            songs.node = null;
            songs.waiting = null;
            Module.ccall('qv_web_song_worklet_failed', null, [], []);
        };
        node.connect(context.destination);
        songs.node = node;
        songs.waiting.forEach(function (m) { node.port.postMessage(m); });
        songs.waiting = null;
    }).catch(function (e) {
        console.error("the sound's audio worklet could not be made (" + e.message +
                      "); the sound plays on the page");
        songs.waiting = null;
        Module.ccall('qv_web_song_worklet_failed', null, [], []);
    });
    return 1;
});
EM_JS(void, qv_web_song_play, (int clipIndex), { Module.qvSongs.send({ play: clipIndex }); });
EM_JS(void, qv_web_song_stop, (), { Module.qvSongs.send({ stop: true }); });
EM_JS(void, qv_web_effect_play, (int clipIndex, unsigned low, unsigned high, int loop), {
    Module.qvSongs.send({ effect: clipIndex, low: low, high: high, loop: !!loop });
});
EM_JS(void, qv_web_effect_stop, (unsigned low, unsigned high), {
    Module.qvSongs.send({ halt: [low, high] });
});
EM_JS(void, qv_web_song_muted, (int muted), { Module.qvSongs.send({ muted: !!muted }); });
// clang-format on

}  // namespace

WebSoundSink::WebSoundSink(const SoundBank& bank,
                           std::function<std::unique_ptr<AudioSink>()> openPageSink)
    : bank_(bank), openPageSink_(std::move(openPageSink)) {
    // A handful of sources play effects at a time.
    effectSources_.reserve(32);
    worklet_ = qv_web_song_worklet_begin(bank.sampleRate()) == 1;
    if (worklet_)
        current = this;
    else
        pageSink();
}

WebSoundSink::~WebSoundSink() {
    if (current == this) current = nullptr;
}

AudioSink& WebSoundSink::pageSink() {
    if (!page_) {
        page_ = openPageSink_();
        page_->setMuted(muted_);
    }
    return *page_;
}

void WebSoundSink::play(std::uint64_t sourceId, ClipId clip, bool loop) {
    if (!worklet_) {
        pageSink().play(sourceId, clip, loop);
        return;
    }
    // A source plays one clip at a time: whatever it played before ends here.
    stop(sourceId);
    auto low = unsigned(sourceId & 0xffffffffu), high = unsigned(sourceId >> 32);
    if (bank_.isSong(clip)) {
        // One song at a time, as on the desktop: a new one replaces it, from its beginning.
        songSource_ = sourceId;
        song_ = clip;
        qv_web_song_play(int(clip.index));
        return;
    }
    effectSources_.push_back(sourceId);
    qv_web_effect_play(int(clip.index), low, high, loop ? 1 : 0);
}

void WebSoundSink::stop(std::uint64_t sourceId) {
    if (page_) page_->stop(sourceId);
    if (!worklet_) return;
    if (songSource_ == sourceId) {
        songSource_ = 0;
        qv_web_song_stop();
    }
    auto at = std::find(effectSources_.begin(), effectSources_.end(), sourceId);
    if (at == effectSources_.end()) return;
    effectSources_.erase(at);
    qv_web_effect_stop(unsigned(sourceId & 0xffffffffu), unsigned(sourceId >> 32));
}

void WebSoundSink::release(std::uint64_t sourceId) {
    if (page_) page_->release(sourceId);
    // Its effects may play to their end, as on the desktop.
    std::erase(effectSources_, sourceId);
}

void WebSoundSink::setMuted(bool muted) {
    muted_ = muted;
    if (page_) page_->setMuted(muted);
    if (worklet_) qv_web_song_muted(muted ? 1 : 0);
}

void WebSoundSink::workletFailed() {
    if (!worklet_) return;
    worklet_ = false;
    effectSources_.clear();
    std::uint64_t source = songSource_;
    songSource_ = 0;
    // The song starts over on the page: where the worklet had got to is not known here.
    if (source != 0) pageSink().play(source, song_, true);
}

}  // namespace qv::web

extern "C" EMSCRIPTEN_KEEPALIVE void qv_web_song_worklet_failed() {
    if (qv::web::current != nullptr) qv::web::current->workletFailed();
}
