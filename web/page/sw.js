// Keeps every file of this build for offline play. The build writes the version and the list of
// files with the SHA-256 of each.
//
// A file goes into the offline copy only when its bytes are this build's: a copy the browser kept
// from an older build (a static host that sends no cache headers lets it keep files for days), a
// download cut short or a host's error page is fetched once more past the browser's cache, and if
// that is still not right the install fails and the build already kept stays in use.
'use strict';
var CACHE = 'dollroom-@VERSION@';
var FILES = {
  "@FILES@": "",
};

function hex(buffer) {
  return Array.prototype.map.call(new Uint8Array(buffer), function (b) {
    return (b < 16 ? '0' : '') + b.toString(16);
  }).join('');
}

// The response for one file, once its bytes are known to be this build's.
function fetchChecked(url, sha256, mode) {
  return fetch(new Request(url, { cache: mode })).then(function (response) {
    if (!response.ok) throw new Error(url + ': HTTP ' + response.status);
    var kept = response.clone();
    return response.arrayBuffer().then(function (body) { return crypto.subtle.digest('SHA-256', body); })
      .then(function (digest) {
        if (hex(digest) !== sha256) throw new Error(url + ': not the file of this build');
        return kept;
      });
  });
}

function fetchFile(url) {
  return fetchChecked(url, FILES[url], 'default').catch(function () {
    return fetchChecked(url, FILES[url], 'reload');
  });
}

// Everything is fetched and checked before anything is stored, so a failed install leaves nothing.
// A new build then waits beside the playing one until a page that runs tells it to take over (its
// own build is all in memory by then), or until no page of the old build is left.
self.addEventListener('install', function (event) {
  var urls = Object.keys(FILES);
  event.waitUntil(Promise.all(urls.map(fetchFile)).then(function (responses) {
    return caches.open(CACHE).then(function (cache) {
      return Promise.all(urls.map(function (url, i) { return cache.put(url, responses[i]); }));
    });
  }));
});

self.addEventListener('message', function (event) {
  if (event.data === 'take over') self.skipWaiting();
});

// A new build: its files are cached, the old build's are dropped.
self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (n) { return n.indexOf('dollroom-') === 0 && n !== CACHE; })
      .map(function (n) { return caches.delete(n); }));
  }).then(function () { return self.clients.claim(); }));
});

// Own files from the cache first, else from the network; nothing else is ever requested.
self.addEventListener('fetch', function (event) {
  if (event.request.method !== 'GET' || new URL(event.request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(CACHE).then(function (cache) {
    return cache.match(event.request, { ignoreSearch: true }).then(function (hit) {
      return hit || fetch(event.request);
    });
  }));
});
