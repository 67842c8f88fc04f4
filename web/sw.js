// Lumaplot's service worker: the page, the program (its data files are inside
// it), the manifest and the icons kept, so that after the first visit the page
// starts with no network. The build writes the version, one per build, so a new
// build is fetched whole and the old one let go of.
'use strict';
var Version = 'lumaplot-@VERSION@';
// The program's build is the one the page runs (sw.js?build=NAME).
var Build = new URL(self.location.href).searchParams.get('build') === 'lumaplot-jspi' ? 'lumaplot-jspi' : 'lumaplot';
var Files = ['./', 'index.html', Build + '.js', Build + '.wasm', 'manifest.webmanifest', 'icon-192.png', 'icon-512.png'];

self.addEventListener('install', function (e) {
  e.waitUntil(caches.open(Version).then(function (cache) { return cache.addAll(Files); })
    .then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (e) {
  e.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (n) { return n.indexOf('lumaplot-') === 0 && n !== Version; })
      .map(function (n) { return caches.delete(n); }));
  }).then(function () { return self.clients.claim(); }));
});

// The kept files first; anything else (and a file not kept) from the network.
self.addEventListener('fetch', function (e) {
  if (e.request.method !== 'GET') return;
  e.respondWith(caches.open(Version).then(function (cache) {
    return cache.match(e.request, {ignoreSearch: true}).then(function (kept) { return kept || fetch(e.request); });
  }));
});
