// The page's downloads: each counted into the loading screen's progress bar as its bytes
// arrive, and, on a first visit, handed to the service worker, whose install then stores what
// the page already has instead of downloading it a second time (sw.js takes them from the
// cache named HANDOFF). scripts/web.sh fills in the files of the first download.
'use strict';
// eslint-disable-next-line no-unused-vars
function createDownloads(onProgress) {
  const HANDOFF = 'quorvane-first-visit';
  const FIRST = @FILES@;
  // No service worker serves the page yet: what it downloads now goes to the worker's install.
  const firstVisit = !!(navigator.serviceWorker && !navigator.serviceWorker.controller && self.caches);
  const handoff = firstVisit
    ? caches.delete(HANDOFF).then(() => caches.open(HANDOFF)).catch(() => null)
    : Promise.resolve(null);
  const handed = new Map(); // file -> the promise of its copy in the handoff cache
  let loaded = 0;
  let total = 0;

  // The downloads begin once the loading screen is on the page (the frame after the first):
  // the first paint never waits behind the game's megabytes (on a fast network the game's code
  // could otherwise have arrived before the page showed anything). A page that draws no frames
  // (hidden) starts them anyway.
  const painted = new Promise((resolve) => {
    if (document.visibilityState !== 'hidden' && typeof requestAnimationFrame === 'function') {
      requestAnimationFrame(() => requestAnimationFrame(() => resolve()));
    }
    setTimeout(resolve, 100);
  });

  function add(bytes) {
    loaded += bytes;
    onProgress(loaded, total);
  }

  function handOver(file, response) {
    if (!firstVisit || handed.has(file)) return;
    handed.set(file, handoff.then((cache) => cache && cache.put(file, response)).catch(() => {}));
  }

  // The response as it arrives, its bytes counted as they pass (a browser without streams
  // counts them at the end).
  function counted(response, size) {
    let seen = 0;
    const settle = () => add(size - seen);
    if (!response.body || typeof TransformStream === 'undefined') {
      return response.arrayBuffer().then((data) => {
        seen = data.byteLength;
        settle();
        return new Response(data, { headers: response.headers });
      });
    }
    const counter = new TransformStream({
      transform(chunk, controller) {
        seen += chunk.byteLength;
        add(chunk.byteLength);
        controller.enqueue(chunk);
      },
      flush: settle,
    });
    return new Response(response.body.pipeThrough(counter), { headers: response.headers });
  }

  return {
    firstVisit,
    // Resolves once the loading screen is on the page.
    painted,
    // A file of the first download, `size` bytes as the build made it: its response, counted.
    get(file, size) {
      total += size;
      onProgress(loaded, total);
      return painted.then(() => fetch(file)).then((response) => {
        if (!response.ok) throw new Error(file + ': ' + response.status);
        handOver(file, response.clone());
        return counted(response, size);
      });
    },
    // On a first visit: the rest of the first download into the handoff cache, from the
    // browser's own cache where the page has loaded it already (the page itself, its scripts,
    // the songs' worklet), then the worker may install. Resolves when that is done.
    handOver() {
      if (!firstVisit) return Promise.resolve();
      const pages = ['./', 'index.html'];
      const page = fetch(location.href, { cache: 'force-cache' }).then((response) => {
        if (response.ok) for (const name of pages) handOver(name, response.clone());
      }).catch(() => {});
      const rest = FIRST.filter((file) => !pages.includes(file) && !handed.has(file)).map((file) =>
        fetch(file, { cache: 'force-cache' })
          .then((response) => { if (response.ok) handOver(file, response); })
          .catch(() => {}));
      return Promise.all([page, ...rest]).then(() => Promise.all(handed.values()));
    },
  };
}
