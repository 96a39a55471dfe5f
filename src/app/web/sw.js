// Keeps the whole game for offline play. Its install stores every file of the first download
// before the page counts as installed: on a first visit the page has downloaded them already
// and hands them over (download.js puts them into the HANDOFF cache, with the fonts of its
// language), so nothing is downloaded twice; what is not there comes from the server itself,
// past the browser's HTTP cache (a host that lets files be cached for a while would otherwise
// hand an update its old files). An update also fetches the fonts of the languages the old
// version kept. Fonts fetched later (a script's whole face, another language) are stored on
// first use. scripts/web.sh fills in the version (a hash of the site), the files and each
// language's fonts. The game's reminders are shown through it (phones show notifications only
// from a service worker).
'use strict';
const VERSION = 'quorvane-@VERSION@';
const HANDOFF = 'quorvane-first-visit';
const FILES = @FILES@;
const LANGUAGE_FONTS = @LANGUAGE_FONTS@;

// The languages whose fonts an older version of the game kept ("fonts/ja-..." files).
function languagesKept(names) {
  return Promise.all(names.map((name) => caches.open(name).then((cache) => cache.keys()))).then((lists) => {
    const kept = new Set();
    for (const requests of lists) {
      for (const request of requests) {
        const found = new URL(request.url).pathname.match(/\/fonts\/([a-z]{2})-[^/]*$/);
        if (found) kept.add(found[1]);
      }
    }
    return [...kept];
  });
}

async function install() {
  const cache = await caches.open(VERSION);
  const handoff = (await caches.has(HANDOFF)) ? await caches.open(HANDOFF) : null;
  const older = (await caches.keys()).filter((n) => n !== VERSION && n !== HANDOFF);
  const wanted = new Set(FILES);
  for (const language of await languagesKept(older)) {
    for (const file of LANGUAGE_FONTS[language] || []) wanted.add(file);
  }
  const handed = handoff ? await handoff.keys() : [];
  const scope = self.registration.scope;
  // A request's file as FILES names it ("./" for the page's own address).
  const fileOf = (request) => new URL(request.url).href.slice(scope.length).replace(/\?.*$/, '') || './';
  for (const request of handed) wanted.delete(fileOf(request));
  await Promise.all([
    ...handed.map((request) => handoff.match(request).then((response) => cache.put(fileOf(request), response))),
    ...[...wanted].map((file) => fetch(new Request(file, { cache: 'reload' })).then((response) => {
      if (!response.ok) throw new Error(file + ': ' + response.status);
      return cache.put(file, response);
    })),
  ]);
  if (handoff) await caches.delete(HANDOFF);
}

self.addEventListener('install', (event) => {
  event.waitUntil(install().then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n !== VERSION && n !== HANDOFF).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  // The game's requests to a leaderboard service on the site's own origin ask for no cache:
  // a stored leaderboard page would never change.
  if (request.cache === 'no-store') return;
  event.respondWith(caches.open(VERSION).then((cache) =>
    // The address's flags do not change the file.
    cache.match(request, { ignoreSearch: true }).then((stored) => stored || fetch(request).then((response) => {
      if (response.ok) cache.put(request, response.clone());
      return response;
    }))));
});

// A touch on a reminder brings the game to the front, or starts it.
self.addEventListener('notificationclick', (event) => {
  event.notification.close();
  event.waitUntil(self.clients.matchAll({ type: 'window' }).then((windows) => {
    const open = windows.find((w) => new URL(w.url).pathname.startsWith(new URL(self.registration.scope).pathname));
    return open ? open.focus() : self.clients.openWindow(self.registration.scope);
  }));
});
