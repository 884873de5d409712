// Keeps one build of the page in a cache of its own, so the game starts and plays with no
// network. tools/web/stamp-worker.sh writes the build's files and their SHA-256 below; so
// every new build is a new worker, and the browser sees it when it checks this file.
'use strict';
const files = {};
const build = 'sprayrush-' + '';
const scope = self.registration.scope;
const urlOf = (name) => new URL(name === 'index.html' ? './' : name, scope).href;
const hex = (buffer) => Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');

// All of the build or nothing: a file changed on the server meanwhile fails its check,
// and the worker before this one stays.
self.addEventListener('install', (event) => event.waitUntil((async () => {
  const cache = await caches.open(build);
  await Promise.all(Object.entries(files).map(async ([name, sum]) => {
    // Revalidated: a file the browser holds already costs a 304.
    const answer = await fetch(new Request(urlOf(name), {cache: 'no-cache'}));
    if (!answer.ok) throw new Error(`${name}: ${answer.status}`);
    const got = hex(await crypto.subtle.digest('SHA-256', await answer.clone().arrayBuffer()));
    if (got !== sum) throw new Error(`${name} is of another build`);
    await cache.put(urlOf(name), answer);
  }));
})().catch(async (error) => {
  await caches.delete(build);
  throw error;
})));

// Only once the page asks (its "reload" link): a page running the build before must not
// get this one's files.
self.addEventListener('message', (event) => {
  if (event.data === 'sprayrush-take-over') self.skipWaiting();
});

self.addEventListener('activate', (event) => event.waitUntil((async () => {
  for (const name of await caches.keys())
    if (name.startsWith('sprayrush-') && name !== build) await caches.delete(name);
})()));

// The build's own files alone; everything else (results, replays, the table) goes to the
// network as if there were no worker, so that offline the game sees no answer.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== location.origin || !url.pathname.startsWith(new URL(scope).pathname)) return;
  let name = url.pathname.slice(new URL(scope).pathname.length);
  if (name === '' && request.mode === 'navigate') name = 'index.html';
  else if (url.search) return;
  if (!Object.hasOwn(files, name)) return;
  event.respondWith((async () => {
    const kept = await caches.match(urlOf(name), {cacheName: build});
    return kept || fetch(request);
  })());
});
