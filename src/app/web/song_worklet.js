// The song on the browser's audio thread: an AudioWorklet processor running the game's own
// synthesizer (song.wasm, the bytes passed in by the page), so the page's thread makes no
// music. The page sends what the game asks for over the port: { play: clipIndex }, { stop },
// { muted }. The samples are the synthesizer's 16-bit ones as SDL would hand them to the
// browser (divided by 32768); a muted song keeps running, so unmuting comes back where the
// music would have been, as on the desktop.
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
    this.playing = false;
    this.muted = false;
    this.port.onmessage = (event) => {
      const m = event.data;
      if ('play' in m) this.playing = this.songs.qv_song_play(m.play) === 1;
      if ('stop' in m) { this.songs.qv_song_stop(); this.playing = false; }
      if ('muted' in m) this.muted = m.muted;
    };
  }

  process(inputs, outputs) {
    if (!this.playing) return true;
    const left = outputs[0][0];
    const right = outputs[0][1] || left;
    const frames = left.length;
    const at = this.songs.qv_song_render(frames) >> 1;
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
