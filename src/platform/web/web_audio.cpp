#include "platform/web/web_audio.hpp"

#include <emscripten.h>

namespace qv::web {

namespace {

// SDL's audio driver takes `Module.SDL2.audioContext` when there is one and makes its own
// otherwise (at the browser's default rate, often 44.1 kHz). The context starts at a touch or
// a key; Chrome on Android counts only the end of a touch as the player's, other browsers the
// start, so both are listened to, for as long as the page runs (a context the browser stopped,
// as some phones do after a call, starts again at the next touch).
// clang-format off
EM_JS(int, qv_web_prepare_audio, (int rate), {
    var sdl = Module['SDL2'] || (Module['SDL2'] = {});
    if (sdl.audioContext) return sdl.audioContext.sampleRate;
    var Context = typeof AudioContext !== 'undefined' ? AudioContext
        : (typeof webkitAudioContext !== 'undefined' ? webkitAudioContext : undefined);
    if (!Context) return 0;
    var context;
    try {
        context = new Context({ sampleRate: rate });
    } catch (e) {
        context = new Context();
    }
    var resume = function () {
        if (!Module.qvAudioHeld && context.state === 'suspended') context.resume().catch(function () {});
    };
    ['touchstart', 'touchend', 'mousedown', 'click', 'keydown'].forEach(function (name) {
        window.addEventListener(name, resume, true);
    });
    sdl.audioContext = context;
    return context.sampleRate;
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
