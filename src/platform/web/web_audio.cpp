#include "platform/web/web_audio.hpp"

#include <emscripten.h>

namespace qv::web {

namespace {

// SDL's audio driver takes `Module.SDL2.audioContext` when there is one and makes its own
// otherwise (at the browser's default rate, often 44.1 kHz).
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
    autoResumeAudioContext(context);
    sdl.audioContext = context;
    return context.sampleRate;
});
// clang-format on

}  // namespace

int prepareAudio(int sampleRate) {
    return qv_web_prepare_audio(sampleRate);
}

}  // namespace qv::web
