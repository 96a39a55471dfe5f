// How long a first visit waits for the game's first frame on a phone's network, in each
// language: a fresh browser profile per visit, the network held to DOWN Mbit/s with RTT ms of
// latency (Chromium's own throttling), the site served by scripts/web/serve.js as a host
// would (Brotli where the browser takes it; QV_ENCODING=gzip sends gzip only; QV_SITE=DIR
// measures another build of the site; QV_LANGUAGES=en,ja the languages). Prints one
// JSON object: per language the median of the runs, in ms from the page's start to the
// qv-first-frame mark, and the bytes the server sent.
// Usage (after scripts/web.sh):
//   NODE_PATH=build-web/web-test/node_modules node bench/web/first_frame.js [RUNS [DOWN [RTT]]]
'use strict';
const os = require('os');
const fs = require('fs');
const path = require('path');
const { spawn } = require('child_process');
const puppeteer = require('puppeteer-core');

const root = path.resolve(__dirname, '../..');
const runs = Number(process.argv[2] || 3);
const megabits = Number(process.argv[3] || 10);
const rtt = Number(process.argv[4] || 40);
const languages = (process.env.QV_LANGUAGES || 'en,ja,ko,hi,ar,th,ru').split(',');
const phone = { width: 844, height: 390, deviceScaleFactor: 1, isMobile: true, hasTouch: true, isLandscape: true };

function serve() {
  return new Promise((resolve) => {
    const child = spawn(process.execPath, [path.join(root, 'scripts/web/serve.js'), path.resolve(process.env.QV_SITE || path.join(root, 'build-web/site')), '0', '--log']);
    const answers = [];
    let pending = '';
    child.stdout.on('data', (chunk) => {
      pending += chunk.toString();
      const lines = pending.split('\n');
      pending = lines.pop();
      for (const line of lines) {
        if (line.startsWith('{')) answers.push(JSON.parse(line));
        else resolve({ child, url: line.trim(), answers });
      }
    });
  });
}

async function visit(url, answers, language) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quorvane-first-frame-'));
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true, userDataDir: profile,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
      '--mute-audio', ...(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [])],
  });
  try {
    const page = await browser.newPage();
    await page.setViewport(phone);
    const cdp = await page.createCDPSession();
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: rtt,
      downloadThroughput: megabits * 1e6 / 8, uploadThroughput: megabits * 1e6 / 8 });
    if (process.env.QV_ENCODING) {
      await cdp.send('Network.setExtraHTTPHeaders', { headers: { 'Accept-Encoding': process.env.QV_ENCODING } });
    }
    const from = answers.length;
    await page.goto(url + '?lang=' + language);
    await page.waitForFunction(() => performance.getEntriesByName('qv-first-frame').length > 0, { timeout: 120000, polling: 50 });
    const ms = await page.evaluate(() => performance.getEntriesByName('qv-first-frame')[0].startTime);
    return { ms: Math.round(ms), bytes: answers.slice(from).reduce((sum, a) => sum + a.bytes, 0) };
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

(async () => {
  const server = await serve();
  try {
    const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
    const result = { megabits, rtt, runs, encoding: process.env.QV_ENCODING || 'br', languages: {} };
    for (const language of languages) {
      const seen = [];
      for (let i = 0; i < runs; ++i) seen.push(await visit(server.url, server.answers, language));
      result.languages[language] = { firstFrameMs: median(seen.map((s) => s.ms)), bytesSent: median(seen.map((s) => s.bytes)),
        runs: seen.map((s) => s.ms) };
    }
    console.log(JSON.stringify(result, null, 2));
  } finally {
    server.child.kill();
  }
})();
