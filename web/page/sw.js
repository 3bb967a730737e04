// The page's service worker: it keeps a copy of the whole site, so that the page opens and
// plays with no network once it has been opened. Every request goes to the network first
// (a new version of the site is seen at once) and is answered from the copy when the
// network fails; each answer from the network refreshes the copy.
'use strict';
const CACHE = 'tessark-site-1';
const FILES = ['./', 'index.html', 'style.css', 'pieces.js', 'board.js', 'notation.js', 'page.js', 'worker.js',
  'tessark.js', 'tessark.wasm', 'manifest.webmanifest', 'icon.svg', 'icon-192.png', 'icon-512.png'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('tessark-site-') && k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(fetch(request).then((response) => {
    if (response.ok) {
      const copy = response.clone();
      caches.open(CACHE).then((cache) => cache.put(request, copy));
    }
    return response;
  }).catch(() => caches.match(request, { ignoreSearch: true }).then((hit) => hit || Response.error())));
});
