// CPU per frame of the browser build in steady play against a bare SDL loop that only clears
// and presents, both in the same headless Chromium (Debian's) and page size. Prints one JSON
// object. Usage (after scripts/web.sh):
//   NODE_PATH=build-web/web-test/node_modules node bench/web/measure.js [SECONDS [REPEATS]]
// QV_SCALE=3 measures a phone of three device pixels to the CSS pixel (the canvas has nine
// times the pixels); QV_SITE=DIR another build of the site; QV_GAME_QUERY more address flags.
// Three figures per page, each per animation frame: the page's main thread (Chromium's
// TaskDuration: the game's wasm, its JavaScript, WebGL calls), as wall time and as the thread's
// CPU time, and every Chromium process together (its GPU process rasterizes in software here).
'use strict';
const fs = require('fs');
const path = require('path');
const { spawn, execFileSync } = require('child_process');
const puppeteer = require('puppeteer-core');

const root = path.resolve(__dirname, '../..');
const seconds = Number(process.argv[2] || 15);
const repeats = Number(process.argv[3] || 3);
const ticks = Number(execFileSync('getconf', ['CLK_TCK']).toString());
const phone = { width: 844, height: 390, deviceScaleFactor: Number(process.env.QV_SCALE || 1), isMobile: true,
  hasTouch: true, isLandscape: true };

function serve(dir) {
  return new Promise((resolve) => {
    const child = spawn(process.execPath, [path.join(root, 'scripts/web/serve.js'), dir, '0']);
    child.stdout.once('data', (d) => resolve({ child, url: d.toString().trim() }));
  });
}

// CPU seconds of a process and all its descendants.
function treeCpu(pid) {
  const children = new Map();
  const cpu = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    let stat;
    try { stat = fs.readFileSync('/proc/' + name + '/stat', 'utf8'); } catch (e) { continue; }
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    const ppid = Number(fields[1]);
    cpu.set(Number(name), (Number(fields[11]) + Number(fields[12])) / ticks);
    if (!children.has(ppid)) children.set(ppid, []);
    children.get(ppid).push(Number(name));
  }
  let total = 0;
  const stack = [pid];
  while (stack.length) {
    const p = stack.pop();
    total += cpu.get(p) || 0;
    for (const c of children.get(p) || []) stack.push(c);
  }
  return total;
}

async function measure(browser, url, ready) {
  const page = await browser.newPage();
  await page.setViewport(phone);
  await page.evaluateOnNewDocument(() => {
    window.qvFrames = 0;
    const count = () => { window.qvFrames++; requestAnimationFrame(count); };
    requestAnimationFrame(count);
  });
  // The main thread's tasks twice: as wall time (what a task took, longer when the shared
  // machine preempts the thread) and as the thread's own CPU time (which it is not).
  const session = await page.createCDPSession();
  await session.send('Performance.enable');
  const cpuSession = await page.createCDPSession();
  await cpuSession.send('Performance.enable', { timeDomain: 'threadTicks' });
  await page.goto(url);
  await ready(page);
  const metric = async (s) => {
    const { metrics } = await s.send('Performance.getMetrics');
    return metrics.find((m) => m.name === 'TaskDuration').value;
  };
  const t0 = await metric(session), u0 = await metric(cpuSession);
  const f0 = await page.evaluate(() => window.qvFrames), c0 = treeCpu(browser.process().pid);
  await new Promise((r) => setTimeout(r, seconds * 1000));
  const t1 = await metric(session), u1 = await metric(cpuSession);
  const f1 = await page.evaluate(() => window.qvFrames), c1 = treeCpu(browser.process().pid);
  await page.close();
  const frames = f1 - f0;
  return {
    frames,
    fps: +(frames / seconds).toFixed(1),
    mainThreadMsPerFrame: +((t1 - t0) * 1000 / frames).toFixed(3),
    mainThreadCpuMsPerFrame: +((u1 - u0) * 1000 / frames).toFixed(3),
    allProcessesMsPerFrame: +((c1 - c0) * 1000 / frames).toFixed(3),
  };
}

(async () => {
  // QV_SITE: another build of the game's site to compare (the same page, other code).
  const site = await serve(path.resolve(process.env.QV_SITE || path.join(root, 'build-web/site')));
  const bare = await serve(path.join(root, 'build-web/bench-site'));
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
      '--autoplay-policy=no-user-gesture-required', '--mute-audio',
      ...(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [])],
  });
  try {
    // The machine may be shared: the two pages take turns, and the medians are reported.
    const runs = [];
    for (let i = 0; i < repeats; ++i) {
      const bareLoop = await measure(browser, bare.url, (page) => new Promise((r) => setTimeout(r, 3000)));
      // Steady play: the autopilot's first game, measured from its fifth second on (the page
      // shows only the clock then).
      const game = await measure(browser, site.url + '?autoplay&seed=670' + (process.env.QV_GAME_QUERY || ''), (page) =>
        page.waitForFunction(() => /^\d+$/.test(document.getElementById('scene-text').textContent) &&
          Number(document.getElementById('scene-text').textContent) >= 5, { timeout: 60000, polling: 250 }));
      runs.push({ bareLoop, game });
    }
    const median = (values) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];
    const pick = (page, key) => median(runs.map((r) => r[page][key]));
    const summary = {};
    for (const key of ['mainThreadMsPerFrame', 'mainThreadCpuMsPerFrame', 'allProcessesMsPerFrame']) {
      summary[key] = { bareLoop: pick('bareLoop', key), game: pick('game', key),
        ratio: +(pick('game', key) / pick('bareLoop', key)).toFixed(2) };
    }
    console.log(JSON.stringify({ seconds, repeats, scale: phone.deviceScaleFactor, median: summary, runs }, null, 2));
  } finally {
    await browser.close();
    site.child.kill();
    bare.child.kill();
  }
})();
