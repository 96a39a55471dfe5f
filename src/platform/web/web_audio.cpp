#include "platform/web/web_audio.hpp"

#include <emscripten.h>

namespace qv::web {

namespace {

// The page makes its audio context (loader.js, while the game's files download), which SDL's
// audio driver and the sound's worklet take as `Module.SDL2.audioContext`; here it is made
// now if the page has not yet. Without one SDL makes its own, at the browser's default rate.
// clang-format off
EM_JS(int, qv_web_prepare_audio, (int rate), {
    return Module.prepareAudio ? Module.prepareAudio(rate) : 0;
});
EM_JS(void, qv_web_hold_audio, (int held), {
    Module.qvAudioHeld = !!held;
    var context = Module['SDL2'] && Module['SDL2'].audioContext;
    if (!context) return;
    if (held && context.state === 'running') context.suspend().catch(function () {});
    // Started before, so the browser lets it start again without a touch.
    if (!held && context.state === 'suspended') context.resume().catch(function () {});
});
// clang-format on

}  // namespace

int prepareAudio(int sampleRate) {
    return qv_web_prepare_audio(sampleRate);
}

void holdAudio(bool held) {
    qv_web_hold_audio(held ? 1 : 0);
}

}  // namespace qv::web
