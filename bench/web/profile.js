// Where the page's main thread spends its time in steady play: a CPU profile (Chromium's
// sampling profiler) of the autopilot's first game, from its fifth second on, summed by
// function. Best with a build that keeps the wasm's function names (a profiling build:
// `--profiling-funcs` at link time); without them wasm functions show as numbers. Usage:
//   NODE_PATH=build-web/web-test/node_modules node bench/web/profile.js [SITE [SECONDS]]
// SITE defaults to build-web/site (build-web/bench-site profiles the bare loop). Prints the self time per frame of the costliest functions,
// then the same time grouped by what the function belongs to.
'use strict';
const path = require('path');
const { spawn } = require('child_process');
const puppeteer = require('puppeteer-core');

const root = path.resolve(__dirname, '../..');
const site = path.resolve(process.argv[2] || path.join(root, 'build-web/site'));
const seconds = Number(process.argv[3] || 10);
const phone = { width: 844, height: 390, deviceScaleFactor: 1, isMobile: true, hasTouch: true, isLandscape: true };

// What a function belongs to, by its name: the first matching rule wins.
const groups = [
  ['idle', /^\((idle|program|garbage collector)\)$/],
  ['audio: page side (ScriptProcessorNode, copy to Web Audio)', /onaudioprocess|^_?emscripten_asm_const|readEmAsmArgs|runEmAsmFunction|runMainThreadEmAsm|^dynCall/],
  ['audio: song synthesizer', /synth|SongStream|Voice|Reverb|Delay|Limiter|Stutter|Filter|Envelope/],
  ['audio: SDL mixer and conversion', /^Mix_|mix_channels|music_mixer|SDL_Convert|SDL_Resample|SDL_AudioStream|Audio(Stream|CVT)|SDL_Mix|HandleAudioProcess|FeedAudioDevice|feedMusic|SDL_Downsample|SDL_Upsample|Convert_|_Resampler|SDL_ResampleCVT/],
  ['drawing: WebGL calls (JS side)', /^_?gl[A-Z]|^_emscripten_gl|webgl|WebGL|GLctx/i],
  ['drawing: SDL renderer', /^SDL_Render|^GLES2_|^SDL_.*Texture|RenderCopy|QueueCmd|FlushRenderCommands|SDL_GL/],
  ['drawing: the game painter, text', /FramePainter|Painter|TextRenderer|TTF_|FT_|hb_|Picture/],
  ['game step (engine, scenes, physics)', /Engine|Scene|Session|b2|GameObject|Transform|qv::/],
  ['page JS (scene text, trace, frame loop)', /publishSceneText|trace|requestAnimationFrame|browserIterationFunc|callUserCallback|runIter|MainLoop/],
];

function serve(dir) {
  return new Promise((resolve) => {
    const child = spawn(process.execPath, [path.join(root, 'scripts/web/serve.js'), dir, '0']);
    child.stdout.once('data', (d) => resolve({ child, url: d.toString().trim() }));
  });
}

(async () => {
  const server = await serve(site);
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
      '--autoplay-policy=no-user-gesture-required', '--mute-audio',
      ...(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [])],
  });
  try {
    const page = await browser.newPage();
    await page.setViewport(phone);
    await page.evaluateOnNewDocument(() => {
      window.qvFrames = 0;
      const count = () => { window.qvFrames++; requestAnimationFrame(count); };
      requestAnimationFrame(count);
    });
    await page.goto(server.url + '?autoplay&seed=670' + (process.env.QV_GAME_QUERY || ''));
    // The game's page shows the clock in #scene-text; the bare loop's page (bench-site) has
    // none and is steady after a few seconds.
    if (await page.$('#scene-text')) {
      await page.waitForFunction(() => /^\d+$/.test(document.getElementById('scene-text').textContent) &&
        Number(document.getElementById('scene-text').textContent) >= 5, { timeout: 60000, polling: 250 });
    } else {
      await new Promise((r) => setTimeout(r, 3000));
    }
    const audio = await page.evaluate(() => {
      const a = window.Module && Module.SDL2 && Module.SDL2.audioContext;
      const node = a && Module.SDL2.audio && Module.SDL2.audio.scriptProcessorNode;
      return a ? { sampleRate: a.sampleRate, state: a.state, bufferSize: node ? node.bufferSize : null } : null;
    });
    const session = await page.createCDPSession();
    await session.send('Profiler.enable');
    await session.send('Profiler.setSamplingInterval', { interval: 100 });
    const f0 = await page.evaluate(() => window.qvFrames);
    await session.send('Profiler.start');
    await new Promise((r) => setTimeout(r, seconds * 1000));
    const { profile } = await session.send('Profiler.stop');
    const frames = (await page.evaluate(() => window.qvFrames)) - f0;

    // Self time per node from the samples and their time deltas.
    const self = new Map();
    const byId = new Map(profile.nodes.map((n) => [n.id, n]));
    for (let i = 0; i < profile.samples.length; ++i) {
      const node = byId.get(profile.samples[i]);
      const name = node.callFrame.functionName || '(anonymous ' + node.callFrame.url.split('/').pop() + ':' + node.callFrame.lineNumber + ')';
      self.set(name, (self.get(name) || 0) + (profile.timeDeltas[i] || 0));
    }
    const perFrame = (us) => +(us / 1000 / frames).toFixed(4);
    const rows = [...self.entries()].sort((a, b) => b[1] - a[1]);
    const total = rows.reduce((s, [name, us]) => s + (groups[0][1].test(name) ? 0 : us), 0);
    const grouped = new Map();
    for (const [name, us] of rows) {
      const group = (groups.find(([, re]) => re.test(name)) || ['other'])[0];
      grouped.set(group, (grouped.get(group) || 0) + us);
    }
    console.log(JSON.stringify({
      seconds, frames, audio,
      busyMsPerFrame: perFrame(total),
      groupsMsPerFrame: Object.fromEntries([...grouped.entries()].sort((a, b) => b[1] - a[1]).map(([g, us]) => [g, perFrame(us)])),
      topMsPerFrame: Object.fromEntries(rows.slice(0, Number(process.env.QV_TOP || 60)).map(([n, us]) => [n, perFrame(us)])),
    }, null, 2));
  } finally {
    await browser.close();
    server.child.kill();
  }
})();
