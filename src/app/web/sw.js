// Keeps the whole game for offline play: everything the first download needs is stored when
// the service worker installs; fonts fetched later for a locale are stored on first use.
// scripts/web.sh fills in the version (a hash of the site) and the list of files. The game's
// reminders are shown through it (phones show notifications only from a service worker).
'use strict';
const VERSION = 'quorvane-@VERSION@';
const FILES = @FILES@;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(VERSION).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n !== VERSION).map((n) => caches.delete(n))))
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
