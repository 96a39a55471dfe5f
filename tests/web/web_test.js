// The browser build in a real headless Chromium (Debian's), in a landscape phone-sized view
// with touch: it boots to the home screen, a touch on Play and on the tutorial fires a bullet,
// the page installs (manifest, icons, service worker) and asks a portrait phone to turn, an
// autoplayed first game pauses while the page is hidden, ends, and its best time shows on
// home, a reload keeps it, its score reaches the leaderboard service (started here from the
// desktop build) and shows on the page's leaderboard screen, an address naming another
// service is refused, the reminders wait while notifications are blocked and show once
// allowed, with the server gone the service worker still starts the game, and home shows the
// texts of the player's language (French, and Arabic in its own script).
// Pictures of the home screen (in English and Arabic), the game and the leaderboard screen are left in
// build-web/pictures.
//
// Usage: tests/web/run.sh   (QV_WEB_SITE overrides build-web/site, CHROMIUM the browser)
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawn, execFileSync } = require('node:child_process');
const puppeteer = require('puppeteer-core');

const root = path.resolve(__dirname, '../..');
const site = process.env.QV_WEB_SITE || path.join(root, 'build-web/site');
const pictures = path.join(path.dirname(site), 'pictures');
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
// A landscape phone (844 x 390 CSS pixels), one device pixel per CSS pixel so the game's
// screen is the same 844 x 390 a headless run with --screen 844x390 plays on.
const phone = { width: 844, height: 390, deviceScaleFactor: 1, isMobile: true, hasTouch: true, isLandscape: true };
// The camera always shows 7.2 world units of height.
const unitsHigh = 7.2;

let server, url, answers, browser, profile;
// The leaderboard service of the desktop build, on a loopback port of its own, which lets the
// site's origin call it.
const serviceProgram = path.join(root, 'build/quorvane-server');
let service, serviceUrl, serviceFolder;

// The site server (serve.js) on a loopback port; `answers` collects what it sent (path,
// status, bytes of the body), one entry a request.
function startServer({ folder = site, port = process.env.QV_WEB_PORT || 0, maxAge } = {}) {
  const args = [path.join(root, 'scripts/web/serve.js'), folder, String(port), '--log'];
  if (maxAge !== undefined) args.push('--max-age', String(maxAge));
  return new Promise((resolve, reject) => {
    const child = spawn(process.execPath, args, { stdio: ['ignore', 'pipe', 'inherit'] });
    const answers = [];
    let pending = '';
    let address = null;
    child.stdout.on('data', (chunk) => {
      pending += chunk.toString();
      const lines = pending.split('\n');
      pending = lines.pop();
      for (const line of lines) {
        if (!address) {
          address = line.trim();
          resolve({ child, url: address, answers });
        } else if (line.startsWith('{')) {
          answers.push(JSON.parse(line));
        }
      }
    });
    child.once('exit', (code) => reject(new Error('the site server stopped: ' + code)));
  });
}

function stopChild(child) {
  if (!child || child.exitCode !== null || child.signalCode !== null) return Promise.resolve();
  return new Promise((resolve) => {
    child.removeAllListeners('exit');
    child.once('exit', () => resolve());
    child.kill();
  });
}

function stopServer() {
  const child = server;
  server = null;
  return stopChild(child);
}

// The service over SQLite in a temporary folder, on a free loopback port (it names the port it
// took), with one verifier re-playing each submitted game.
function startService(origin) {
  serviceFolder = fs.mkdtempSync(path.join(os.tmpdir(), 'quorvane-service-'));
  return new Promise((resolve, reject) => {
    const child = spawn(serviceProgram, ['--listen', '127.0.0.1:0', '--store', 'sqlite:' + path.join(serviceFolder, 'board.db'),
      '--verifiers', '1', '--allow-origin', origin, '--log-level', 'warning',
      // The page's autopilot plays faster than real time.
      '--allow-fast-games'], {
      stdio: ['ignore', 'ignore', 'pipe'],
      env: { ...process.env, QUORVANE_SECRET: require('node:crypto').randomBytes(32).toString('hex') },
    });
    let said = '';
    child.stderr.on('data', (chunk) => {
      said += chunk.toString();
      const listening = said.match(/listening on 127\.0\.0\.1:(\d+)/);
      if (listening && !serviceUrl) {
        serviceUrl = 'http://127.0.0.1:' + listening[1];
        resolve(child);
      }
    });
    child.once('exit', (code) => reject(new Error('the leaderboard service stopped (' + code + '):\n' + said)));
  });
}

function stopService() {
  if (!service) return Promise.resolve();
  const child = service;
  service = null;
  return new Promise((resolve) => {
    child.removeAllListeners('exit');
    child.once('exit', () => resolve());
    child.kill();
  }).then(() => fs.rmSync(serviceFolder, { recursive: true, force: true }));
}

// The service's own leaderboard page, read as any client reads it.
async function serviceBoard() {
  const r = await fetch(serviceUrl + '/v1/leaderboard?statistic=High%20Score');
  assert.strictEqual(r.status, 200, 'the service answers its leaderboard');
  return r.json();
}

// A page whose console lines are collected; trace lines are parsed into events.
async function openPage(context) {
  const page = await context.newPage();
  await page.setViewport(phone);
  // In front: a page behind another stands still, as the game does in the background.
  await page.bringToFront();
  const events = [];
  const lines = [];
  page.on('console', (message) => {
    const text = message.text();
    lines.push(text);
    if (text.startsWith('{"frame"')) {
      try { events.push(JSON.parse(text)); } catch (e) { /* a line cut by the console */ }
    }
  });
  page.on('pageerror', (e) => lines.push('page error: ' + e.message));
  return { page, events, lines };
}

// Waits until an event matching `match` arrives after `from` (an index into events).
async function waitFor(view, match, what, timeoutMs, from = 0) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const found = view.events.slice(from).find(match);
    if (found) return found;
    if (Date.now() > deadline) {
      throw new Error('no ' + what + ' within ' + timeoutMs + ' ms; the console said:\n' +
        view.lines.slice(-25).join('\n'));
    }
    await new Promise((r) => setTimeout(r, 100));
  }
}

const scene = (name) => (e) => e.event === 'scene_loaded' && e.name === name;

// Waits until a console line matches; returns its index among the page's lines.
async function waitForLine(view, pattern, timeoutMs) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const at = view.lines.findIndex((l) => pattern.test(l));
    if (at >= 0) return at;
    if (Date.now() > deadline) throw new Error('no line like ' + pattern + '; the console said:\n' + view.lines.slice(-25).join('\n'));
    await new Promise((r) => setTimeout(r, 100));
  }
}

// Waits until the service worker keeps one cache whose name passes `match`.
async function waitForCacheName(page, match, timeoutMs = 30000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const names = await page.evaluate(() => caches.keys());
    const kept = names.filter((n) => n !== 'quorvane-first-visit');
    if (kept.length === 1 && match(kept[0])) return kept[0];
    if (Date.now() > deadline) throw new Error('the service worker kept ' + JSON.stringify(names));
    await new Promise((r) => setTimeout(r, 200));
  }
}

// Waits until the service worker's cache (the newest one but the first visit's handoff) holds
// what `match` looks for among its addresses; returns the cache's name and addresses.
async function waitForCache(page, match, timeoutMs = 30000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const found = await page.evaluate(async () => {
      const names = (await caches.keys()).filter((n) => n !== 'quorvane-first-visit');
      if (names.length !== 1) return null;
      const cache = await caches.open(names[0]);
      return { name: names[0], keys: (await cache.keys()).map((r) => r.url) };
    });
    if (found && match(found.keys)) return found;
    if (Date.now() > deadline) throw new Error('the service worker\'s cache never held it: ' + JSON.stringify(found));
    await new Promise((r) => setTimeout(r, 200));
  }
}

// Where a world point shows on the page (CSS pixels from the top-left corner).
function pagePoint(x, y) {
  const perUnit = phone.height / unitsHigh;
  return { x: phone.width / 2 + x * perUnit, y: phone.height / 2 - y * perUnit };
}

// Waits until one of the lines the page shows beside the canvas (the scene's texts) holds
// `wanted`; returns the last text seen.
async function waitForText(page, wanted, timeoutMs) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const text = await page.$eval('#scene-text', (e) => e.textContent);
    if (text.split('\n').some((line) => line.includes(wanted)) || Date.now() > deadline) return text;
    await new Promise((r) => setTimeout(r, 200));
  }
}

before(async () => {
  assert.ok(fs.existsSync(path.join(site, 'quorvane.wasm')), 'no site in ' + site + ': run scripts/web.sh');
  fs.mkdirSync(pictures, { recursive: true });
  ({ child: server, url, answers } = await startServer());
  if (fs.existsSync(serviceProgram)) service = await startService(new URL(url).origin);
  else console.log('no desktop build: the leaderboard service is left out');
  profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quorvane-web-'));
  browser = await launch(profile);
});

// Debian's Chromium, headless, asking nothing of the network beyond the pages it is sent to; the
// sandbox is left out only where it cannot run (as root). WebGL is drawn by SwiftShader.
function launch(userDataDir) {
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    '--autoplay-policy=no-user-gesture-required', '--mute-audio'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: chromium, headless: true, userDataDir, args });
}

after(async () => {
  if (browser) await browser.close();
  await stopServer();
  await stopService();
  if (profile) fs.rmSync(profile, { recursive: true, force: true });
});

test('boot then home, and touches on Play and on the tutorial fire a bullet', async () => {
  // A fresh player of its own, so the other tests start as a first game too.
  const context = await browser.createBrowserContext();
  try {
    const view = await openPage(context);
    const served = answers.length;
    await view.page.goto(url + '?trace=-&seed=5');
    await waitFor(view, scene('boot'), 'boot scene', 20000);
    await waitFor(view, scene('home'), 'home scene', 20000);
    // Installed for offline play: the service worker took the page's own copies of the first
    // download, so the server sent each file once (a 304 sends none again).
    await view.page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
    await waitForCache(view.page, (keys) => keys.some((k) => k.endsWith('/quorvane.wasm')));
    const sent = answers.slice(served);
    const twice = [...new Set(sent.filter((a) => a.status === 200).map((a) => a.path))]
      .filter((p) => sent.filter((a) => a.path === p && a.status === 200).length > 1);
    assert.deepStrictEqual(twice, [], 'sent twice on the first visit:\n' + sent.map((a) => JSON.stringify(a)).join('\n'));
    // What a first visit cost, for docs/web.md (kept, not judged: timings are for benchmarks).
    const firstVisit = await view.page.evaluate(() => {
      const entries = [...performance.getEntriesByType('navigation'), ...performance.getEntriesByType('resource')];
      const mark = performance.getEntriesByName('qv-first-frame')[0];
      return { bytesTransferred: entries.reduce((sum, e) => sum + e.transferSize, 0),
        firstFrameMs: mark ? Math.round(mark.startTime) : null };
    });
    assert.strictEqual(await view.page.$eval('[role=progressbar]', (e) => e.getAttribute('aria-valuenow')), '100',
      'the progress bar filled up before the game started');
    firstVisit.bytesSentByServer = sent.reduce((sum, a) => sum + a.bytes, 0);
    firstVisit.requests = sent.length;
    fs.writeFileSync(path.join(path.dirname(site), 'first-visit.json'), JSON.stringify(firstVisit, null, 2) + '\n');
    console.log('first visit: ' + JSON.stringify(firstVisit));
    await new Promise((r) => setTimeout(r, 1500));
    await view.page.screenshot({ path: path.join(pictures, 'home.png') });

    const play = pagePoint(0, -2.05);
    let from = view.events.length;
    await view.page.touchscreen.tap(play.x, play.y);
    const tap = await waitFor(view, (e) => e.event === 'tap', 'tap on Play', 5000, from);
    assert.strictEqual(tap.target, 'PlayButton', 'the touch went to ' + tap.target);
    await waitFor(view, scene('game'), 'game scene', 10000, from);
    await new Promise((r) => setTimeout(r, 1000));

    const panel = pagePoint(0, -1.75);
    from = view.events.length;
    await view.page.touchscreen.tap(panel.x, panel.y);
    const bullet = await waitFor(view, (e) => e.event === 'bullet', 'bullet after the tutorial touch', 5000, from);
    assert.ok(Number.isFinite(bullet.angle), 'the bullet has an angle');
    await new Promise((r) => setTimeout(r, 1500));
    await view.page.screenshot({ path: path.join(pictures, 'game.png') });
  } finally {
    await context.close();
  }
});

// The song's samples as the audio worklet makes them (song.wasm, 128 frames a call as Web Audio
// asks) against the synthesizer's own: the first 30 s of every song from qv_synth_preview of
// the browser build (built by scripts/web.sh), which must be the same bytes, and of the
// desktop, which may be a last bit apart where the browser's C library rounds a sine or a
// power differently from glibc's.
const previewProgram = path.join(root, 'build/src/music/qv_synth_preview');
const webPreview = path.join(root, 'build-web/game/src/music/qv_synth_preview.js');
// The songs' samples, and the effects' (clip 1 up, in the order the preview writes them).
function previewSongs(command, args, folder) {
  const said = execFileSync(command, [...args, folder]).toString().split('\n').filter((line) => line);
  const files = said.filter((line) => / real time\)$/.test(line)).map((line) => line.replace(/ \(.*$/, ''));
  assert.strictEqual(files.length, 4, 'four songs: ' + said.join('\n'));
  const songs = files.map((file) => fs.readFileSync(file).subarray(44));
  songs.effects = said.filter((line) => /\.wav$/.test(line)).map((file) => {
    const bytes = fs.readFileSync(file).subarray(44);
    return new Int16Array(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length));
  });
  return songs;
}
// A fresh instance of the worklet's module, as the worklet makes it.
function soundModule(module) {
  const sound = new WebAssembly.Instance(module, {
    env: { emscripten_notify_memory_growth: () => {} },
    wasi_snapshot_preview1: { proc_exit: (code) => { throw new Error('exit ' + code); } },
  }).exports;
  sound._initialize();
  return sound;
}
// The worklet's mix of `frames` frames, 128 at a time as Web Audio asks, calling `at(frame)`
// before each quantum that begins there.
function mix(sound, frames, at = () => {}, muted = () => false) {
  const out = new Int16Array(frames * 2);
  for (let done = 0; done < frames; done += 128) {
    at(done);
    const n = Math.min(128, frames - done);
    out.set(new Int16Array(sound.memory.buffer, sound.qv_sound_render(n, muted(done) ? 1 : 0), n * 2), done * 2);
  }
  return out;
}
test('the songs made off the page\'s thread are the synthesizer\'s samples', { skip: !fs.existsSync(previewProgram) && 'no desktop build' }, () => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'quorvane-songs-'));
  try {
    const desktop = previewSongs(previewProgram, [], path.join(folder, 'desktop'));
    const web = fs.existsSync(webPreview)
      ? previewSongs(process.execPath, ['--no-experimental-fetch', webPreview], path.join(folder, 'web')) : null;
    const songModule = new WebAssembly.Module(fs.readFileSync(path.join(site, 'song.wasm')));
    const imports = WebAssembly.Module.imports(songModule).map((i) => i.module + '.' + i.name).sort();
    assert.deepStrictEqual(imports, ['env.emscripten_notify_memory_growth', 'wasi_snapshot_preview1.proc_exit'],
      'the worklet gives the module these and nothing else');
    // The clip indices of the four songs, in the game's order.
    [9, 10, 11, 12].forEach((clip, song) => {
      const songs = soundModule(songModule);
      assert.strictEqual(songs.qv_song_play(clip), 1, 'clip ' + clip + ' is a song');
      const made = Buffer.alloc(desktop[song].length);
      for (let at = 0; at < made.length; at += 128 * 4) {
        const frames = Math.min(128, (made.length - at) / 4);
        made.set(new Uint8Array(songs.memory.buffer, songs.qv_song_render(frames), frames * 4), at);
      }
      if (web) assert.ok(made.equals(web[song]), 'song ' + song + ': the worklet\'s samples differ from the browser build\'s synthesizer');
      const a = new Int16Array(made.buffer, made.byteOffset, made.length / 2);
      const b = new Int16Array(desktop[song].buffer, desktop[song].byteOffset, a.length);
      let worst = 0;
      for (let i = 0; i < a.length; ++i) worst = Math.max(worst, Math.abs(a[i] - b[i]));
      assert.ok(worst <= 1, 'song ' + song + ': a sample ' + worst + ' apart from the desktop\'s');
    });
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
});

// The effects as the worklet mixes them, against the desktop's: each clip alone is its own
// samples, and together they add as SDL's mixer adds them (each sum held within 16 bits), a
// source's new sound ends its old one, a stop ends it, the oldest of 32 gives way to a 33rd,
// a loop starts over, and muted they go on unheard.
test('the effects mixed off the page\'s thread are the desktop mixer\'s', { skip: !fs.existsSync(previewProgram) && 'no desktop build' }, () => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'quorvane-effects-'));
  try {
    const clips = previewSongs(previewProgram, [], folder).effects;
    assert.strictEqual(clips.length, 8, 'eight effects');
    const module = new WebAssembly.Module(fs.readFileSync(path.join(site, 'song.wasm')));
    const within = (a, b, what) => {
      assert.strictEqual(a.length, b.length, what + ': length');
      let worst = 0;
      for (let i = 0; i < a.length; ++i) worst = Math.max(worst, Math.abs(a[i] - b[i]));
      assert.ok(worst <= 1, what + ': a sample ' + worst + ' apart from the desktop\'s');
    };
    // What the desktop's mixer would make: the clips placed at their frames, added and held.
    const expected = (frames, placed) => {
      const out = new Int32Array(frames * 2);
      for (const { clip, from, until = frames, offset = 0 } of placed) {
        const samples = clips[clip - 1];
        for (let f = from; f < until && (f - from + offset) * 2 < samples.length; ++f) {
          for (let c = 0; c < 2; ++c) {
            const i = f * 2 + c;
            out[i] = Math.max(-32768, Math.min(32767, out[i] + samples[(f - from + offset) * 2 + c]));
          }
        }
      }
      return Int16Array.from(out);
    };
    clips.forEach((samples, i) => {
      const sound = soundModule(module);
      assert.strictEqual(sound.qv_effect_play(i + 1, 7, 0, 0), 1, 'clip ' + (i + 1) + ' is an effect');
      within(mix(sound, samples.length / 2), samples, 'effect ' + (i + 1) + ' alone');
      assert.strictEqual(sound.qv_sound_idle(), 1, 'effect ' + (i + 1) + ' ends by itself');
    });
    const shot = 2, explosion = 3, click = 1;
    const frames = 4096;
    const cases = [
      { what: 'two sources at once add up', plays: { 0: [[shot, 1]], 256: [[explosion, 2]] },
        want: [{ clip: shot, from: 0 }, { clip: explosion, from: 256 }] },
      { what: 'a source\'s new sound ends its old one', plays: { 0: [[shot, 1]], 512: [['stop', 1], [explosion, 1]] },
        want: [{ clip: shot, from: 0, until: 512 }, { clip: explosion, from: 512 }] },
      { what: 'a stop ends only that source\'s sounds', plays: { 0: [[shot, 1], [click, 2]], 384: [['stop', 1]] },
        want: [{ clip: shot, from: 0, until: 384 }, { clip: click, from: 0 }] },
      { what: 'muted, the sound goes on unheard', plays: { 0: [[explosion, 1]] }, muted: (f) => f >= 512 && f < 1024,
        want: [{ clip: explosion, from: 0, until: 512 }, { clip: explosion, from: 1024, offset: 1024 }] },
    ];
    for (const c of cases) {
      const sound = soundModule(module);
      const made = mix(sound, frames, (f) => {
        for (const [clip, source] of c.plays[f] || []) {
          if (clip === 'stop') sound.qv_effect_stop(source, 0);
          else sound.qv_effect_play(clip, source, 0, 0);
        }
      }, c.muted);
      within(made, expected(frames, c.want), c.what);
    }
    // 33 clicks, each on a source of its own: the first gives way to the last, the others play.
    const sound = soundModule(module);
    for (let source = 1; source <= 33; ++source) sound.qv_effect_play(click, source, 0, 0);
    for (let source = 2; source <= 32; ++source) sound.qv_effect_stop(source, 0);
    within(mix(sound, 1024), expected(1024, [{ clip: click, from: 0 }]), 'the 33rd sound takes the oldest channel');
    sound.qv_effect_stop(33, 0);
    assert.strictEqual(sound.qv_sound_idle(), 1, 'the first click gave way: nothing is left');
    // A looping sound starts over at its end, within the same quantum.
    const looping = soundModule(module);
    const length = clips[click - 1].length / 2;
    looping.qv_effect_play(click, 5, 0, 1);
    const twice = mix(looping, length * 2 + 64);
    within(twice.subarray(length * 2, length * 4), clips[click - 1], 'a loop starts over');
    assert.strictEqual(looping.qv_sound_idle(), 0, 'a loop plays on');
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
});

// What the songs' worklet sends to the speakers now: the loudest sample of the next 2048.
async function songPeak(page) {
  return page.evaluate(async () => {
    const context = Module.SDL2.audioContext;
    const analyser = context.createAnalyser();
    analyser.fftSize = 2048;
    Module.qvSongs.node.connect(analyser);
    await new Promise((r) => setTimeout(r, 200));
    const samples = new Float32Array(analyser.fftSize);
    analyser.getFloatTimeDomainData(samples);
    Module.qvSongs.node.disconnect(analyser);
    return samples.reduce((peak, v) => Math.max(peak, Math.abs(v)), 0);
  });
}

test('the song plays on the audio worklet, and M mutes and unmutes it', async () => {
  // A player of its own: the other tests' first game stays a first game.
  const context = await browser.createBrowserContext();
  try {
    const view = await openPage(context);
    await view.page.goto(url + '?trace=-&autoplay&seed=' + autoplaySeed);
    await waitFor(view, (e) => e.event === 'sound' && e.clip === 'Jungle Storm' && e.action === 'start', 'the song', 60000);
    assert.strictEqual(await view.page.evaluate(() => Module.SDL2.audioContext.state), 'running');
    assert.ok(await view.page.evaluate(() => !!Module.qvSongs.node), 'the songs\' worklet runs');
    await new Promise((r) => setTimeout(r, 500));
    assert.ok(await songPeak(view.page) > 0.001, 'the song is heard');
    await view.page.keyboard.press('m');
    await new Promise((r) => setTimeout(r, 300));
    assert.strictEqual(await songPeak(view.page), 0, 'M silences the song');
    await view.page.keyboard.press('m');
    await new Promise((r) => setTimeout(r, 300));
    assert.ok(await songPeak(view.page) > 0.001, 'a second M brings it back');
    assert.ok(!view.lines.some((l) => /sound's audio worklet/.test(l)), 'no complaint about the worklet:\n' + view.lines.join('\n'));
    // The effects are mixed there too: the page opened no audio device of SDL's.
    assert.ok(!view.lines.some((l) => /audio: \d+ Hz/.test(l)), 'SDL opened no audio on the page:\n' + view.lines.join('\n'));
  } finally {
    await context.close();
  }
});

test('a page whose sound\'s worklet cannot load plays the sound itself, and says so', async () => {
  const context = await browser.createBrowserContext();
  try {
    const view = await openPage(context);
    await view.page.setRequestInterception(true);
    view.page.on('request', (request) => (request.url().endsWith('/song.wasm') ? request.abort() : request.continue()));
    await view.page.goto(url + '?trace=-&autoplay&seed=' + autoplaySeed);
    await waitFor(view, (e) => e.event === 'sound' && e.clip === 'Jungle Storm' && e.action === 'start', 'the song', 60000);
    assert.ok(view.lines.some((l) => /sound's audio worklet could not be made .*; the sound plays on the page/.test(l)),
      'one line says why:\n' + view.lines.slice(0, 20).join('\n'));
    assert.strictEqual(await view.page.evaluate(() => Module.qvSongs.node), null);
    await waitForLine(view, /audio: \d+ Hz/, 10000);
    assert.ok(!view.lines.some((l) => l.startsWith('page error')), view.lines.join('\n'));
  } finally {
    await context.close();
  }
});

test('a full-screen landscape manifest with icons, and a portrait phone is asked to turn', async () => {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.setViewport({ ...phone, width: phone.height, height: phone.width, isLandscape: false });
    await page.goto(url);
    const turn = await page.$eval('#turn', (e) => getComputedStyle(e).display);
    assert.notStrictEqual(turn, 'none', 'a portrait phone sees the turn message');
    const manifest = await page.evaluate(() =>
      fetch(document.querySelector('link[rel=manifest]').href).then((r) => r.json()));
    assert.strictEqual(manifest.display, 'fullscreen');
    assert.strictEqual(manifest.orientation, 'landscape');
    for (const size of ['192x192', '512x512']) {
      const icon = manifest.icons.find((i) => i.sizes === size && i.type === 'image/png');
      assert.ok(icon, 'an icon of ' + size);
      const ok = await page.evaluate((src) => fetch(src).then((r) => r.ok), icon.src);
      assert.ok(ok, icon.src + ' is served');
    }
    await page.setViewport(phone);
    const landscape = await page.$eval('#turn', (e) => getComputedStyle(e).display);
    assert.strictEqual(landscape, 'none', 'held sideways there is no message');
  } finally {
    await context.close();
  }
});

// The page's clock a month on, as a player who comes back a month later finds it (the game
// reads the wall clock through Date.now).
function aMonthLater(page, days = 30) {
  return page.evaluateOnNewDocument((ms) => {
    const now = Date.now;
    Date.now = () => now() + ms;
  }, days * 86400 * 1000);
}

// The reminders file as the page's IndexedDB holds it (Emscripten's IDBFS keeps each file of
// /data under its path), as text, or '' while it is not there.
function storedReminders(page) {
  return page.evaluate(() => new Promise((resolve) => {
    const open = indexedDB.open('/data');
    open.onerror = () => resolve('');
    open.onsuccess = () => {
      const db = open.result;
      if (!db.objectStoreNames.contains('FILE_DATA')) { db.close(); resolve(''); return; }
      const get = db.transaction('FILE_DATA').objectStore('FILE_DATA').get('/data/reminders.sqlite');
      get.onsuccess = () => {
        db.close();
        const entry = get.result;
        resolve(entry && entry.contents ? new TextDecoder('latin1').decode(entry.contents) : '');
      };
      get.onerror = () => { db.close(); resolve(''); };
    };
  }));
}

test('reminders stay in the browser, wait while notifications are blocked, and show when allowed', async () => {
  const context = await browser.createBrowserContext();
  const origin = new URL(url).origin;
  const titles = ['Rate Us!', 'Looooot!'];
  try {
    // A first visit schedules the reminders; the question for notifications waits for a tap.
    const first = await openPage(context);
    await first.page.goto(url + '?trace=-&seed=5');
    await waitFor(first, scene('home'), 'home scene', 20000);
    const scheduled = first.events.filter((e) => e.event === 'reminder').map((e) => e.title);
    assert.deepStrictEqual(scheduled, titles, 'the first visit schedules both reminders');
    const deadline = Date.now() + 10000;
    let kept = '';
    while (!titles.every((t) => kept.includes(t)) && Date.now() < deadline) {
      await new Promise((r) => setTimeout(r, 200));
      kept = await storedReminders(first.page);
    }
    assert.ok(titles.every((t) => kept.includes(t)), 'the reminders reached IndexedDB');
    // Headless Chromium answers the question at once (it refuses), so an answer is the sign
    // that the page asked: not at load, but at the first tap.
    const answers = () => first.lines.filter((l) => l.startsWith('notifications for the reminders: '));
    assert.deepStrictEqual(answers(), [], 'the page does not ask before a tap');
    await first.page.touchscreen.tap(20, phone.height / 2);
    const asked = Date.now() + 5000;
    while (answers().length === 0 && Date.now() < asked) await new Promise((r) => setTimeout(r, 100));
    assert.strictEqual(answers().length, 1, 'the first tap asks for notifications once');
    await first.page.close();

    // Blocked: the due reminders stay scheduled, and the page says so once.
    await context.overridePermissions(origin, []);
    const blocked = await openPage(context);
    await aMonthLater(blocked.page);
    await blocked.page.goto(url + '?trace=-&seed=5');
    await waitFor(blocked, scene('home'), 'home scene', 20000);
    await new Promise((r) => setTimeout(r, 1000));
    assert.deepStrictEqual(blocked.events.filter((e) => e.event === 'reminder_shown'), [], 'nothing shown while blocked');
    const waiting = blocked.events.filter((e) => e.event === 'log' && e.text.includes('notifications are blocked for this page'));
    assert.strictEqual(waiting.length, 1, 'one line says why:\n' + blocked.lines.slice(-25).join('\n'));
    await blocked.page.close();

    // Allowed: both show, through the service worker, once.
    await context.overridePermissions(origin, ['notifications']);
    const allowed = await openPage(context);
    await aMonthLater(allowed.page);
    await allowed.page.goto(url + '?trace=-&seed=5');
    await waitFor(allowed, scene('home'), 'home scene', 20000);
    const shown = allowed.events.filter((e) => e.event === 'reminder_shown').map((e) => e.title);
    assert.deepStrictEqual(shown, titles, 'both reminders are shown at the visit after they came due');
    const notifications = await allowed.page.evaluate(() => navigator.serviceWorker.ready
      .then((r) => r.getNotifications()).then((list) => list.map((n) => ({ title: n.title, body: n.body }))));
    console.log('notifications: ' + JSON.stringify(notifications));
    assert.deepStrictEqual(notifications.map((n) => n.title).sort(), [...titles].sort(), 'the service worker shows them');
    await allowed.page.close();

    const later = await openPage(context);
    await aMonthLater(later.page, 31);
    await later.page.goto(url + '?trace=-&seed=5');
    await waitFor(later, scene('home'), 'home scene', 20000);
    await new Promise((r) => setTimeout(r, 1000));
    assert.deepStrictEqual(later.events.filter((e) => e.event === 'reminder_shown'), [], 'never shown twice');
    await later.page.close();
  } finally {
    await context.close();
  }
});

let best;
// The autopilot's quickest first game on this screen among the seeds tried: it loses after
// about 226 s of play (most games last 230 to 300 s).
const autoplaySeed = 670;

// The browser plays the very game the headless runner plays with the same seed and screen:
// the same spawns, bullets, hits and end (the steps differ only by the pause while hidden).
// With the leaderboard service the game plays from the seed of the service's ticket, as its
// scene is built: the headless runner then starts at the game scene from that seed, which the
// browser's recording of the game names. Checked where the desktop build is there
// (scripts/test.sh builds it first).
function sameGameAsHeadless(events, recording) {
  const game = path.join(root, 'build/quorvane');
  if (!fs.existsSync(game)) {
    console.log('no desktop build to compare the game with');
    return;
  }
  const line = (key) => (recording.match(new RegExp('^' + key + ' (.*)$', 'm')) || [])[1];
  const ticketed = !!line('ticket');
  const start = ticketed ? ['--scene', 'game', '--seed', line('seed')] : ['--seed', String(autoplaySeed)];
  const out = fs.mkdtempSync(path.join(os.tmpdir(), 'quorvane-headless-'));
  try {
    const trace = path.join(out, 'trace.jsonl');
    execFileSync(game, ['--headless', '--autoplay', ...start, '--screen', phone.width + 'x' + phone.height,
      '--until', 'game_over', '--trace', trace], { stdio: 'ignore' });
    // Whether the new best reached a disk is the run's own: the page keeps a data folder, the
    // headless run none.
    const pick = (list) => list.filter((e) => ['spawn', 'bullet', 'hit', 'medal', 'game_over'].includes(e.event))
      .map(({ frame, t, saved, ...rest }) => rest);
    const headless = pick(fs.readFileSync(trace, 'utf8').trim().split('\n').map((l) => JSON.parse(l)));
    const browser = pick(events).slice(0, headless.length);
    assert.ok(headless.length > 20, 'the headless game has events to compare');
    assert.strictEqual(browser.length, headless.length, 'as many game events in the browser');
    // The browser's C library computes sines and cosines a last bit apart from the desktop's
    // now and then, which shows in a bullet's start point; nothing else may differ.
    const close = (a, b) => typeof a === 'number' && typeof b === 'number' && Math.abs(a - b) <= 1e-6 * Math.max(1, Math.abs(b));
    headless.forEach((h, i) => {
      const b = browser[i];
      for (const key of Object.keys(h)) {
        if (b[key] === h[key] || close(b[key], h[key])) continue;
        assert.fail('game event ' + i + ' differs in ' + key + ':\n  browser  ' + JSON.stringify(b) +
          '\n  headless ' + JSON.stringify(h));
      }
    });
  } finally {
    fs.rmSync(out, { recursive: true, force: true });
  }
}

test('an autoplayed first game pauses while hidden, reaches game over and shows the new best on home', { timeout: 480000 }, async () => {
  const view = await openPage(browser.defaultBrowserContext());
  // With the service, the best goes to it as the game ends (the next test looks for it).
  const backend = service ? '&backend=' + encodeURIComponent(serviceUrl) : '';
  await view.page.goto(url + '?trace=-&autoplay&seed=' + autoplaySeed + backend);

  // A page sent to the background stands still, as a phone's app does: four seconds hidden
  // behind another tab move the game's clock by no more than the second it was in, and
  // nothing is heard meanwhile (the audio context, the songs' worklet's and the effects',
  // stands still).
  const clock = () => view.page.$eval('#scene-text', (e) => e.textContent);
  const sound = () => view.page.evaluate(() => ({ state: Module.SDL2.audioContext.state, at: Module.SDL2.audioContext.currentTime }));
  await view.page.waitForFunction(() => /^\d+$/.test(document.getElementById('scene-text').textContent) &&
    Number(document.getElementById('scene-text').textContent) >= 5, { timeout: 60000, polling: 100 });
  assert.strictEqual((await sound()).state, 'running', 'the game is heard');
  const before = Number(await clock());
  const other = await browser.defaultBrowserContext().newPage();
  await other.bringToFront();
  assert.strictEqual(await view.page.evaluate(() => document.visibilityState), 'hidden');
  await new Promise((r) => setTimeout(r, 1000));
  const hidden = await sound();
  await new Promise((r) => setTimeout(r, 3000));
  assert.strictEqual(hidden.state, 'suspended', 'silent while hidden');
  assert.strictEqual((await sound()).at, hidden.at, 'the sound stands still while hidden');
  await view.page.bringToFront();
  await other.close();
  await new Promise((r) => setTimeout(r, 700));
  const afterHidden = Number(await clock());
  assert.ok(afterHidden - before <= 2, 'the clock went from ' + before + ' to ' + afterHidden + ' while hidden');
  assert.strictEqual((await sound()).state, 'running', 'heard again once shown');

  // Turned upright, the phone shows the note to turn it, and the game waits behind it, silent,
  // until it is held sideways again.
  await view.page.setViewport({ ...phone, width: phone.height, height: phone.width, isLandscape: false });
  await new Promise((r) => setTimeout(r, 500));
  const upright = Number(await clock());
  const uprightSound = await sound();
  await new Promise((r) => setTimeout(r, 3000));
  assert.strictEqual(Number(await clock()), upright, 'the clock stands still while upright');
  assert.strictEqual(uprightSound.state, 'suspended', 'silent while upright');
  assert.strictEqual((await sound()).at, uprightSound.at, 'the sound stands still while upright');
  await view.page.setViewport(phone);
  await new Promise((r) => setTimeout(r, 2500));
  assert.ok(Number(await clock()) > upright, 'the clock goes on once sideways again');
  assert.strictEqual((await sound()).state, 'running', 'heard again once sideways');

  const over = await waitFor(view, (e) => e.event === 'game_over', 'game over', 400000);
  assert.strictEqual(over.best_before, '0', 'a first game has no best before it');
  assert.strictEqual(over.stored, true, 'the new best was stored');
  best = over.clock;
  const from = view.events.indexOf(over);
  await waitFor(view, scene('home'), 'home after the game', 20000, from);
  // The game's own recording, from its scene's start: with the service, it names the ticket
  // the game was played with.
  const recording = await view.page.evaluate(() =>
    Module.FS.readFile('/data/replays/last-game.qvreplay', { encoding: 'utf8' }));
  if (service) assert.match(recording, /^ticket \S+$/m, 'the game was played with a ticket of the service');
  sameGameAsHeadless(view.events, recording);
  const text = await waitForText(view.page, best, 10000);
  assert.ok(text.split('\n').some((line) => line.includes(best)), 'home shows the best ' + best + ':\n' + text);
  console.log('home after the game: ' + JSON.stringify(text));
  await view.page.close();
});

test('a reload keeps the best time, and Share hands the picture to the browser', async () => {
  assert.ok(best, 'the autoplayed game gave a best time');
  const view = await openPage(browser.defaultBrowserContext());
  await view.page.goto(url + '?trace=-');
  await waitFor(view, scene('home'), 'home scene', 20000);
  const text = await waitForText(view.page, best, 10000);
  assert.ok(text.split('\n').some((line) => line.includes(best)), 'home after a reload shows ' + best + ':\n' + text);

  // Share hands the picture to the browser: its share sheet where it shares files, else (as
  // in this headless one) a download; the answer comes back into the game.
  const share = pagePoint(4.2, 2.75);
  const from = view.events.length;
  await view.page.touchscreen.tap(share.x, share.y);
  const shared = await waitFor(view, (e) => e.event === 'share', 'share answer', 10000, from);
  assert.ok(['share_sheet', 'download'].includes(shared.target), 'shared through ' + shared.target);
  await view.page.close();
});

// The msgstr of an English key in a locale's catalog (locale/<code>.po; one-line entries).
function catalogText(code, english) {
  const po = fs.readFileSync(path.join(root, 'locale', code + '.po'), 'utf8');
  const quoted = JSON.stringify(english);
  const found = po.match(new RegExp('^msgid ' + quoted.replace(/[.*+?^${}()|[\]\\]/g, '\\$&') + '\\nmsgstr (".*")$', 'm'));
  assert.ok(found, 'locale/' + code + '.po has ' + quoted);
  return JSON.parse(found[1]);
}

// The texts of the home screen the headless runner shows in a locale, and its trace up to
// there, where the desktop build is there (null otherwise).
function headlessHome(code) {
  const game = path.join(root, 'build/quorvane');
  if (!fs.existsSync(game)) return null;
  const out = fs.mkdtempSync(path.join(os.tmpdir(), 'quorvane-headless-'));
  try {
    const dump = path.join(out, 'home.jsonl');
    const trace = path.join(out, 'trace.jsonl');
    // Home opens 9 s after the boot scene; a second later its texts are in place.
    execFileSync(game, ['--headless', '--lang', code, '--screen', phone.width + 'x' + phone.height,
      '--seconds', '10', '--data-dir', path.join(out, 'data'), '--dump-scene', dump, '--trace', trace],
    { stdio: 'ignore' });
    const read = (file) => fs.readFileSync(file, 'utf8').trim().split('\n').map((l) => JSON.parse(l));
    return {
      texts: read(dump).filter((o) => o.active && typeof o.text === 'string' && o.text !== '').map((o) => o.text),
      events: read(trace),
    };
  } finally {
    fs.rmSync(out, { recursive: true, force: true });
  }
}

// The events that show the catalogs at work, to the end of home's first frame: the locale
// chosen and the frame the texts arrive in (the fonts picked for them, the reminders written
// in the language). A reminder's fire time follows the wall clock, so it is left out.
function localizedEvents(events) {
  const home = events.find(scene('home'));
  assert.ok(home, 'the trace reaches home');
  return events.filter((e) => e.frame <= home.frame && ['locale', 'font', 'reminder', 'scene_loaded'].includes(e.event))
    .map(({ t, fire_time: fireTime, online, ...rest }) => rest);
}

// The player's language in the browser: the catalogs are in the first download and load as on
// the desktop, so home shows the same translated texts as the headless runner; a script
// beyond Latin, Greek and Cyrillic draws with the font the page fetched for it.
for (const { code, picture } of [{ code: 'fr' }, { code: 'ar', picture: 'home-ar.png' }]) {
  test('home in "' + code + '" shows the translated texts', async () => {
    const context = await browser.createBrowserContext();
    try {
      const view = await openPage(context);
      await view.page.goto(url + '?trace=-&lang=' + code);
      await waitFor(view, scene('home'), 'home scene', 30000);
      const best = catalogText(code, 'Best');
      const text = await waitForText(view.page, best, 10000);
      const lines = text.split('\n');
      for (const english of ['Best', 'Last']) {
        assert.ok(lines.includes(catalogText(code, english)), 'home shows the ' + code + ' text of "' +
          english + '":\n' + text);
        assert.ok(!lines.includes(english), 'home shows the English "' + english + '":\n' + text);
      }
      const headless = headlessHome(code);
      if (headless) {
        for (const line of lines) {
          assert.ok(headless.texts.includes(line), 'the headless home has no "' + line + '" but ' +
            JSON.stringify(headless.texts));
        }
        // The same frames as the desktop: the catalogs complete on the frame after they start.
        assert.deepStrictEqual(localizedEvents(view.events), localizedEvents(headless.events));
      }
      const untranslated = view.lines.filter((l) => /showing (the )?English/.test(l));
      assert.deepStrictEqual(untranslated, [], 'every text was found in the ' + code + ' catalog');
      if (picture) {
        await new Promise((r) => setTimeout(r, 1500));
        await view.page.screenshot({ path: path.join(pictures, picture) });
      }
    } finally {
      await context.close();
    }
  });
}

test('the best reaches the leaderboard service, the leaderboard screen shows it, and a name typed there goes to the service', async (t) => {
  if (!service) return t.skip('no desktop build, so no leaderboard service');
  assert.ok(best, 'the autoplayed game gave a best time');
  // The service counts a score once its verifier has played the game again from the recording
  // the page sent with it.
  let board;
  for (const deadline = Date.now() + 90000; ;) {
    board = await serviceBoard();
    if (board.entries.some((e) => String(e.value) === best) || Date.now() > deadline) break;
    await new Promise((r) => setTimeout(r, 500));
  }
  assert.ok(board.entries.some((e) => String(e.value) === best),
    'the service holds the best ' + best + ': ' + JSON.stringify(board));

  // The same player (the same saved data) opens the leaderboard from home.
  const view = await openPage(browser.defaultBrowserContext());
  await view.page.goto(url + '?trace=-&backend=' + encodeURIComponent(serviceUrl));
  await waitFor(view, scene('home'), 'home scene', 20000);
  await new Promise((r) => setTimeout(r, 1000));
  const button = pagePoint(2.35, -2.25);
  const from = view.events.length;
  await view.page.touchscreen.tap(button.x, button.y);
  const tap = await waitFor(view, (e) => e.event === 'tap', 'tap on the leaderboard button', 5000, from);
  assert.strictEqual(tap.target, 'LeaderboardSceneButton', 'the touch went to ' + tap.target);
  await waitFor(view, scene('leaderboard'), 'leaderboard scene', 10000, from);
  const page = await waitFor(view, (e) => e.event === 'backend_answer' && e.call === 'get_leaderboard',
    'the leaderboard page from the service', 10000, from);
  assert.strictEqual(page.result, 'ok', 'the service gave the page: ' + JSON.stringify(page));
  assert.ok(page.entries >= 1, 'the page has the best on it');
  const text = await waitForText(view.page, best, 10000);
  assert.ok(text.split('\n').includes(best), 'the leaderboard screen shows ' + best + ':\n' + text);
  // The canvas shows the rows a moment after the page's text has them.
  await new Promise((r) => setTimeout(r, 1500));
  await view.page.screenshot({ path: path.join(pictures, 'leaderboard.png') });

  // A tap on the player's name field gives focus to the page's own text field over it, so a
  // phone opens its keyboard. A name typed there goes to the service, one update per change:
  // keys one by one, text as a phone's keyboard sends it (Input.insertText), and a word an
  // input method composes, which changes nothing until it is committed.
  const field = pagePoint(-1.55, -1.98);
  const typing = view.events.length;
  await view.page.touchscreen.tap(field.x, field.y);
  await new Promise((r) => setTimeout(r, 500));
  assert.strictEqual(await view.page.evaluate(() => document.activeElement && document.activeElement.id), 'text-entry',
    'the page\'s text field has focus');
  const cdp = await view.page.createCDPSession();
  const updates = () => view.events.slice(typing).filter((e) => e.event === 'backend_answer' && e.call === 'update_display_name');
  const settle = async (count) => {
    for (const deadline = Date.now() + 10000; updates().length < count && Date.now() < deadline;) {
      await new Promise((r) => setTimeout(r, 100));
    }
    await new Promise((r) => setTimeout(r, 300));
  };
  await view.page.keyboard.type('Ann', { delay: 150 });
  await settle(3);
  await cdp.send('Input.insertText', { text: 'a-Lena' });
  await settle(4);
  for (const composing of ['M', 'Mü', 'Mül', 'Müll', 'Mülle']) {
    await cdp.send('Input.imeSetComposition', { text: ' ' + composing, selectionStart: composing.length + 1, selectionEnd: composing.length + 1 });
    await new Promise((r) => setTimeout(r, 100));
  }
  await new Promise((r) => setTimeout(r, 500));
  assert.strictEqual(updates().length, 4, 'a word still being composed is no change');
  await cdp.send('Input.insertText', { text: ' Müller' });
  await settle(5);
  const names = updates();
  assert.deepStrictEqual(names.map((e) => e.result), ['ok', 'ok', 'ok', 'ok', 'ok'],
    'one update a change, each taken: ' + JSON.stringify(names));
  const name = 'Anna-Lena Müller';
  let row;
  for (const deadline = Date.now() + 10000; ;) {
    row = (await serviceBoard()).entries.find((e) => String(e.value) === best);
    if ((row && row.display_name === name) || Date.now() > deadline) break;
    await new Promise((r) => setTimeout(r, 250));
  }
  assert.strictEqual(row && row.display_name, name, 'the service has the name: ' + JSON.stringify(row));
  const shown = await waitForText(view.page, name, 5000);
  assert.ok(shown.split('\n').includes(name), 'the player\'s row shows the name:\n' + shown);

  // Letters of a script the page's fonts lack (Japanese for an English player) bring the whole
  // face that has them, and are drawn from it: no box once it is there.
  const kanji = name + ' \u592A\u90CE';
  await cdp.send('Input.insertText', { text: ' \u592A\u90CE' });
  const added = await waitForLine(view, /^the font fonts\/full\/NotoSansCJKjp-Bold-.* was added/, 60000);
  await waitForText(view.page, kanji, 5000);
  await new Promise((r) => setTimeout(r, 1500));
  const boxes = view.lines.slice(added + 1).filter((l) => l.includes('missing glyph'));
  assert.deepStrictEqual(boxes, [], 'every letter of "' + kanji + '" is drawn');
  await view.page.close();
});

// The same player's leaderboard screen from `backend`, with the page's text field focused over
// the player's name field; the trace's events from then on are the typing's.
async function nameField(backend) {
  const view = await openPage(browser.defaultBrowserContext());
  await view.page.goto(url + '?trace=-&backend=' + encodeURIComponent(backend));
  await waitFor(view, scene('home'), 'home scene', 20000);
  await new Promise((r) => setTimeout(r, 1000));
  const button = pagePoint(2.35, -2.25);
  await view.page.touchscreen.tap(button.x, button.y);
  const page = await waitFor(view, (e) => e.event === 'backend_answer' && e.call === 'get_leaderboard',
    'the leaderboard page from the service', 15000);
  assert.strictEqual(page.result, 'ok', 'the service gave the page: ' + JSON.stringify(page));
  // The name field opens once the player's row is on the screen.
  await waitForText(view.page, best, 10000);
  await new Promise((r) => setTimeout(r, 1500));
  const field = pagePoint(-1.55, -1.98);
  await view.page.touchscreen.tap(field.x, field.y);
  await new Promise((r) => setTimeout(r, 500));
  assert.strictEqual(await view.page.evaluate(() => document.activeElement && document.activeElement.id), 'text-entry',
    'the page\'s text field has focus');
  const from = view.events.length;
  const updates = () => view.events.slice(from).filter((e) => e.event === 'backend_answer' && e.call === 'update_display_name');
  const settle = async (count) => {
    for (const deadline = Date.now() + 15000; updates().length < count && Date.now() < deadline;) {
      await new Promise((r) => setTimeout(r, 100));
    }
    assert.ok(updates().length >= count, 'an answer for each change: ' + JSON.stringify(updates()));
  };
  return { view, updates, settle };
}

// Waits until the service's row of the best holds `name`; returns the row.
async function rowNamed(name) {
  let row;
  for (const deadline = Date.now() + 10000; ;) {
    row = (await serviceBoard()).entries.find((e) => String(e.value) === best);
    if ((row && row.display_name === name) || Date.now() > deadline) return row;
    await new Promise((r) => setTimeout(r, 250));
  }
}

// Between the page and the leaderboard service: passes every request on, but a session it was
// told to end reaches the service with a token the service never made (so the service itself
// answers 401), and while `signInDown` a sign-in is cut off unanswered, as by a service that is
// down. `signIns` lists what each sign-in got: a status, or 'down'.
function startSessionProxy(target) {
  const http = require('node:http');
  const to = new URL(target);
  const proxy = { seen: new Set(), ended: new Set(), signInDown: false, signIns: [] };
  proxy.endSessions = () => { proxy.ended = new Set(proxy.seen); };
  const server = http.createServer((req, res) => {
    const headers = { ...req.headers };
    delete headers.host;
    if (headers.authorization) {
      proxy.seen.add(headers.authorization);
      if (proxy.ended.has(headers.authorization)) headers.authorization = 'Bearer ended';
    }
    const signIn = req.method === 'POST' && req.url.startsWith('/v1/sign-in');
    if (signIn && proxy.signInDown) {
      proxy.signIns.push('down');
      req.socket.destroy();
      return;
    }
    const onward = http.request({ host: to.hostname, port: to.port, method: req.method, path: req.url, headers }, (answer) => {
      if (signIn) proxy.signIns.push(answer.statusCode);
      res.writeHead(answer.statusCode, answer.headers);
      answer.pipe(res);
    });
    onward.on('error', () => res.destroy());
    req.pipe(onward);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => {
    proxy.url = 'http://127.0.0.1:' + server.address().port;
    proxy.close = () => new Promise((done) => { server.closeAllConnections(); server.close(done); });
    resolve(proxy);
  }));
}

test('a session the service ended is signed in again, also after a first try that could not get through', async (t) => {
  if (!service) return t.skip('no desktop build, so no leaderboard service');
  assert.ok(best, 'the autoplayed game gave a best time');
  const proxy = await startSessionProxy(serviceUrl);
  try {
    const { view, updates, settle } = await nameField(proxy.url);
    const signedIn = proxy.signIns.length;
    assert.strictEqual(proxy.signIns.at(-1), 200, 'the page signed in through the proxy: ' + proxy.signIns);
    const before = await view.page.evaluate(() => document.getElementById('text-entry').value);

    // The service no longer knows the session, and cannot sign anyone in just now.
    proxy.endSessions();
    proxy.signInDown = true;
    await view.page.keyboard.type('x');
    await settle(1);
    assert.strictEqual(updates()[0].result, 'unreachable', 'a name sent with an ended session is sent again later');
    for (const deadline = Date.now() + 10000; proxy.signIns.length === signedIn && Date.now() < deadline;) {
      await new Promise((r) => setTimeout(r, 100));
    }
    assert.ok(proxy.signIns.length > signedIn && proxy.signIns.slice(signedIn).every((s) => s === 'down'),
      'the page tried to sign in again at once: ' + proxy.signIns);

    // The service is back: the next change finds no session and starts the sign-in again, so
    // the one after it goes through with the new session.
    proxy.signInDown = false;
    const down = proxy.signIns.length;
    await view.page.keyboard.type('y');
    await settle(2);
    for (const deadline = Date.now() + 10000; !proxy.signIns.includes(200, down) && Date.now() < deadline;) {
      await new Promise((r) => setTimeout(r, 100));
    }
    assert.ok(proxy.signIns.includes(200, down), 'signed in again once the service was back: ' + proxy.signIns);
    await view.page.keyboard.type('z');
    await settle(3);
    assert.strictEqual(updates().at(-1).result, 'ok', 'the name goes through: ' + JSON.stringify(updates()));
    const row = await rowNamed(before + 'xyz');
    assert.strictEqual(row && row.display_name, before + 'xyz', 'the service has the name: ' + JSON.stringify(row));
    await view.page.close();
  } finally {
    await proxy.close();
  }
});

test('a name typed in Devanagari stops at 25 whole characters, never inside one, as on the desktop', async (t) => {
  if (!service) return t.skip('no desktop build, so no leaderboard service');
  const { view, updates, settle } = await nameField(serviceUrl);
  // 26 user-perceived characters in 57 code points: the 25th, "pa" (two code points), ends
  // the name; "thi" is left out. Counted in code points the cut would fall after "anu" and
  // half of "shka".
  const typed = '\u0915\u094D\u0937\u0924\u094D\u0930\u093F\u092F \u0936\u094D\u0930\u0940\u0935\u093E\u0938\u094D\u0924\u0935 ' +
    '\u0905\u0928\u0941\u0937\u094D\u0915\u093E \u092A\u094D\u0930\u093F\u092F\u0902\u0915\u093E \u0936\u0930\u094D\u092E\u093E ' +
    '\u0915\u094D\u0937\u092E\u093E \u0924\u094D\u0930\u093F\u092A\u093E\u0920\u0940';
  const kept = typed.slice(0, -2);
  await view.page.evaluate(() => document.getElementById('text-entry').select());
  const cdp = await view.page.createCDPSession();
  await cdp.send('Input.insertText', { text: typed });
  await settle(1);
  assert.strictEqual(updates()[0].result, 'ok', 'the service takes the name: ' + JSON.stringify(updates()));
  const row = await rowNamed(kept);
  assert.strictEqual(row && row.display_name, kept, 'the service has the first 25 characters: ' + JSON.stringify(row));
  const shown = await waitForText(view.page, kept, 5000);
  assert.ok(shown.split('\n').includes(kept), 'the player\'s row shows them:\n' + shown);
  await view.page.close();
});

test('the display-name rule on the browser\'s own Unicode functions judges every name as the desktop\'s ICU does', async () => {
  const program = path.join(path.dirname(site), 'game/tests/web');
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'quorvane-names-'));
  for (const file of ['display_name_check.js', 'display_name_check.wasm']) fs.copyFileSync(path.join(program, file), path.join(folder, file));
  fs.writeFileSync(path.join(folder, 'index.html'), '<!doctype html><meta charset="utf-8"><title>names</title><script src="display_name_check.js"></script>\n');
  const own = await startServer({ folder });
  const context = await browser.createBrowserContext();
  try {
    const view = await openPage(context);
    await view.page.goto(own.url);
    const at = await waitForLine(view, /^\d+ passed, \d+ failed$/, 20000);
    const [, passed, failed] = view.lines[at].match(/^(\d+) passed, (\d+) failed$/);
    assert.strictEqual(Number(failed), 0, 'cases the page judged otherwise:\n' + view.lines.slice(0, at).join('\n'));
    assert.ok(Number(passed) > 0, 'the page ran the cases');
  } finally {
    await context.close();
    await stopChild(own.child);
    fs.rmSync(folder, { recursive: true, force: true });
  }
});

test('an address naming a service elsewhere is refused, and the game plays on without one', async () => {
  const context = await browser.createBrowserContext();
  try {
    const view = await openPage(context);
    await view.page.goto(url + '?trace=-&backend=' + encodeURIComponent('https://leaderboard.example.org'));
    await waitFor(view, scene('home'), 'home scene', 20000);
    assert.ok(view.lines.some((l) => l.includes('the address flag backend was refused')),
      'the page says it refused the flag:\n' + view.lines.slice(-10).join('\n'));
    assert.ok(view.lines.some((l) => l.includes('no leaderboard service is set for this page')),
      'the game has no service:\n' + view.lines.slice(-10).join('\n'));
  } finally {
    await context.close();
  }
});

// A copy of the site in a folder of its own, for a server of its own (its own origin, so its
// own service worker), which a test may change as a new version of the game would.
function siteCopy() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'quorvane-site-'));
  fs.cpSync(site, folder, { recursive: true });
  return folder;
}

test('an update reaches a player by the second load, on a host that lets files be cached', async () => {
  const folder = siteCopy();
  const host = await startServer({ folder, maxAge: 600 });
  const context = await browser.createBrowserContext();
  try {
    const first = await openPage(context);
    await first.page.goto(host.url + '?trace=-');
    await waitFor(first, scene('boot'), 'boot scene', 20000);
    const before = await waitForCache(first.page, (keys) => keys.some((k) => k.endsWith('/quorvane.wasm')));
    await first.page.close();

    // A new version: another page (a mark in it) and so another service worker.
    const page = path.join(folder, 'index.html');
    fs.writeFileSync(page, fs.readFileSync(page, 'utf8').replace('<head>', '<head>\n<meta name="qv-version" content="new">'));
    const worker = path.join(folder, 'sw.js');
    fs.writeFileSync(worker, fs.readFileSync(worker, 'utf8').replace(/const VERSION = '([^']*)'/, "const VERSION = '$1-new'"));
    const version = async (view) => view.page.evaluate(() => {
      const mark = document.querySelector('meta[name=qv-version]');
      return mark ? mark.content : 'old';
    });

    // The first load after it still shows the version the service worker keeps, and the new
    // worker installs meanwhile, past the browser's cache; the second load is the new version.
    const load = [];
    for (let i = 0; i < 2; ++i) {
      const view = await openPage(context);
      await view.page.goto(host.url + '?trace=-');
      await waitFor(view, scene('boot'), 'boot scene', 20000);
      load.push(await version(view));
      if (i === 0) await waitForCacheName(view.page, (n) => n !== before.name);
      await view.page.close();
    }
    assert.strictEqual(load[1], 'new', 'the second load after the update shows it (loads: ' + load.join(', ') + ')');
  } finally {
    await context.close();
    await stopChild(host.child);
    fs.rmSync(folder, { recursive: true, force: true });
  }
});

test('after one visit in Japanese, the game starts offline with every letter drawn', async () => {
  const host = await startServer();
  const context = await browser.createBrowserContext();
  const missing = (view) => view.lines.filter((l) => /missing glyph|font .* was not loaded/.test(l));
  try {
    const online = await openPage(context);
    await online.page.goto(host.url + '?trace=-&lang=ja');
    await waitFor(online, scene('home'), 'home scene', 30000);
    await waitForCache(online.page, (keys) => keys.some((k) => /\/fonts\/ja-/.test(k)) &&
      keys.some((k) => k.endsWith('/quorvane.wasm')));
    assert.deepStrictEqual(missing(online), [], 'online, every letter has its font');
    await online.page.close();
    await stopChild(host.child);

    const offline = await openPage(context);
    await offline.page.goto(host.url + '?trace=-&lang=ja');
    await waitFor(offline, scene('home'), 'home scene offline', 30000);
    const best = catalogText('ja', 'Best');
    const text = await waitForText(offline.page, best, 10000);
    assert.ok(text.split('\n').includes(best), 'home shows the Japanese texts:\n' + text);
    await new Promise((r) => setTimeout(r, 1500));
    assert.deepStrictEqual(missing(offline), [], 'offline, every letter has its font');
    // The page's own messages are Japanese too.
    assert.strictEqual(await offline.page.evaluate(() => document.documentElement.lang), 'ja');
    const messages = JSON.parse(fs.readFileSync(path.join(root, 'src/app/web/page_texts.json'), 'utf8')).texts.ja;
    assert.deepStrictEqual(await offline.page.evaluate(() => [document.getElementById('loading-text').textContent,
      document.getElementById('turn-text').textContent]), [messages.loading, messages.turn]);
    await offline.page.screenshot({ path: path.join(pictures, 'home-ja-offline.png') });
  } finally {
    await context.close();
    await stopChild(host.child);
  }
});

test('a whole face first needed offline comes once the network is back, in the same visit', async () => {
  let host = await startServer();
  const context = await browser.createBrowserContext();
  try {
    const view = await openPage(context);
    await view.page.goto(host.url + '?trace=-');
    await waitFor(view, scene('home'), 'home scene', 20000);
    await waitForCache(view.page, (keys) => keys.some((k) => k.endsWith('/quorvane.wasm')));
    const port = new URL(host.url).port;
    await stopChild(host.child);
    await view.page.setOfflineMode(true);

    // A text on screen with letters the English player's fonts lack (a name in Japanese), as
    // the game hands its texts to the page.
    const name = '\u592A\u90CE';
    await view.page.evaluate((text) => Module.showSceneText(text), name);
    await waitForLine(view, /the (font fonts\/full\/.*|list of fonts) was not loaded/, 10000);
    await new Promise((r) => setTimeout(r, 1500));
    const tries = view.lines.filter((l) => / was not loaded/.test(l)).length;
    assert.strictEqual(tries, 1, 'offline the face is asked for once, not at every text:\n' + view.lines.slice(-5).join('\n'));

    host = await startServer({ port });
    await view.page.setOfflineMode(false);
    await waitForLine(view, /^the font fonts\/full\/NotoSansCJKjp-Bold-.* was added/, 60000);
    await view.page.close();
  } finally {
    await context.close();
    await stopChild(host.child);
  }
});

// Two fingers spreading apart, as a player zooming in would, over the middle of the page.
async function pinch(page) {
  const cdp = await page.createCDPSession();
  const { width, height } = page.viewport();
  const fingers = (spread) => [{ x: width / 2 - 20 - spread, y: height / 2, id: 1 }, { x: width / 2 + 20 + spread, y: height / 2, id: 2 }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: fingers(0) });
  for (let step = 1; step <= 10; ++step) {
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: fingers(step * 12) });
    await new Promise((r) => setTimeout(r, 20));
  }
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await new Promise((r) => setTimeout(r, 500));
  await cdp.detach();
}

test('a pinch zooms nothing, on the game or on the note to turn the phone', async () => {
  const context = await browser.createBrowserContext();
  try {
    const view = await openPage(context);
    await view.page.goto(url + '?trace=-');
    await waitFor(view, scene('home'), 'home scene', 20000);
    const zoom = () => view.page.evaluate(() => visualViewport.scale);
    await pinch(view.page);
    assert.strictEqual(await zoom(), 1, 'a pinch on the game');
    await view.page.setViewport({ ...phone, width: phone.height, height: phone.width, isLandscape: false });
    await new Promise((r) => setTimeout(r, 300));
    await pinch(view.page);
    assert.strictEqual(await zoom(), 1, 'a pinch on the note to turn the phone');
    const meta = await view.page.$eval('meta[name=viewport]', (e) => e.content);
    assert.ok(!/user-scalable/.test(meta), 'the viewport leaves zoom to the player: ' + meta);
  } finally {
    await context.close();
  }
});

test('the page installs, and with the server gone the service worker still starts the game', async () => {
  const view = await openPage(browser.defaultBrowserContext());
  // Visited before, so the service worker has installed and stored the site.
  await view.page.goto(url);
  await view.page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
  // Chromium's own judgement of whether the page installs to a home screen (it wants the
  // service worker in control, as it is from the second load on).
  await view.page.reload();
  const cdp = await view.page.createCDPSession();
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  assert.deepStrictEqual(installabilityErrors, [], 'Chromium finds the page installable');
  await view.page.close();
  await stopServer();

  const offline = await openPage(browser.defaultBrowserContext());
  await offline.page.goto(url + '?trace=-');
  await waitFor(offline, scene('home'), 'home scene offline', 20000);
  await offline.page.close();
});

