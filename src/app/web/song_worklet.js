// The game's sound on the browser's audio thread: an AudioWorklet processor running the game's
// own synthesizer and mixer (song.wasm, the bytes passed in by the page), so the page's thread
// makes no sound at all. The page sends what the game asks for over the port: { play:
// clipIndex } and { stop } for the song, { effect: clipIndex, low, high, loop } and { halt:
// [low, high] } for the effects of a source, { muted }. The samples are the module's 16-bit
// mix as SDL would hand it to the browser (divided by 32768); muted, the sound keeps running,
// so unmuting comes back where it would have been, as on the desktop.
'use strict';

class SongProcessor extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const module = new WebAssembly.Module(options.processorOptions.bytes);
    const self = this;
    this.songs = new WebAssembly.Instance(module, {
      env: { emscripten_notify_memory_growth: () => { self.view = null; } },
      wasi_snapshot_preview1: { proc_exit: (code) => { throw new Error('song module exit ' + code); } },
    }).exports;
    if (this.songs._initialize) this.songs._initialize();
    this.view = null;
    this.muted = false;
    this.port.onmessage = (event) => {
      const m = event.data;
      if ('play' in m) this.songs.qv_song_play(m.play);
      if ('stop' in m) this.songs.qv_song_stop();
      if ('halt' in m) this.songs.qv_effect_stop(m.halt[0], m.halt[1]);
      if ('effect' in m) this.songs.qv_effect_play(m.effect, m.low, m.high, m.loop ? 1 : 0);
      if ('muted' in m) this.muted = m.muted;
    };
  }

  process(inputs, outputs) {
    if (this.songs.qv_sound_idle()) return true;
    const left = outputs[0][0];
    const right = outputs[0][1] || left;
    const frames = left.length;
    const at = this.songs.qv_sound_render(frames, this.muted ? 1 : 0) >> 1;
    if (this.muted) return true;
    if (!this.view) this.view = new Int16Array(this.songs.memory.buffer);
    const samples = this.view;
    for (let i = 0; i < frames; ++i) {
      left[i] = samples[at + 2 * i] / 32768;
      right[i] = samples[at + 2 * i + 1] / 32768;
    }
    return true;
  }
}

registerProcessor('qv-song', SongProcessor);
