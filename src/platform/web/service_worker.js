// The page's offline copy. The build writes the release's version and file list in: a
// new release is a new worker, whose cache replaces the old one when it takes over.
'use strict';
const kCache = 'yaoheng-@VERSION@';
const kFiles = @FILES@;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCache).then((cache) => cache.addAll(kFiles))
                      .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys().then((keys) => Promise.all(
      keys.filter((key) => key.startsWith('yaoheng-') && key !== kCache)
          .map((key) => caches.delete(key)))).then(() => self.clients.claim()));
});

// The page's own files from the cache, whatever the query (?name=...); the rest from the
// network.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(kCache).then((cache) =>
      cache.match(request, {ignoreSearch: true})
          .then((hit) => hit || (request.mode === 'navigate' ? cache.match('./') : undefined))
          .then((hit) => hit || fetch(request))));
});
