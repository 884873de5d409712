// The page kept by the browser for offline play, in Debian's headless Chromium:
//   node offline.mjs SERVER RUNNER DIST [SEEDED-SAVE-FOLDER]
// The score server is reached through a small proxy of the test's, which keeps one address
// while the server behind it stops and starts, counts what the browser fetches, and cuts
// the network when told. After a first visit: a second start fetches nothing but the
// worker's check; with the network cut the page starts and a race plays, its result and
// replay waiting; with the network back they are sent and end verified; a new build put
// in place of the old is announced, and its restart runs the new build alone.
// Exit 77 when Chromium cannot start here. The names it reads from the page's Module:
// media/Platform/PageBridge.h.
import {execFileSync} from 'node:child_process';
import {appendFileSync, copyFileSync, mkdirSync, readFileSync, readdirSync, rmSync, statSync} from 'node:fs';
import http from 'node:http';
import {tmpdir} from 'node:os';
import {dirname, join} from 'node:path';
import {fileURLToPath} from 'node:url';
import {launchChromium, pictures, run, sleep, startScores, until} from './harness.mjs';

const [server, runner, dist, seeded] = process.argv.slice(2);
const here = dirname(fileURLToPath(import.meta.url));
const {work, log, finish, fail, atEnd} = run('offline');

// --- the score server, behind the proxy ---
let scores, serverPort = null;
atEnd(() => scores && scores.kill('SIGTERM'));
async function startServer(folder) {
  if (scores) {
    const gone = new Promise((done) => scores.once('exit', done));
    scores.kill('SIGTERM');
    await gone;
  }
  ({child: scores, port: serverPort} = await startScores(server, runner, folder, join(work, 'scores.db')));
  if (!serverPort) throw new Error('the score server did not start');
}
let cut = false;
let fetched = [];  // what reached the network: [method, path, status, bytes]
const proxy = http.createServer((request, reply) => {
  if (cut) return request.socket.destroy();
  const onward = http.request({host: '127.0.0.1', port: serverPort, path: request.url, method: request.method,
                               headers: request.headers}, (answer) => {
    const seen = [request.method, request.url, answer.statusCode, 0];
    fetched.push(seen);
    answer.on('data', (chunk) => { seen[3] += chunk.length; });
    reply.writeHead(answer.statusCode, answer.rawHeaders);
    answer.pipe(reply);
  });
  onward.on('error', () => request.socket.destroy());
  request.pipe(onward);
});
const port = await new Promise((done) => proxy.listen(0, '127.0.0.1', () => done(proxy.address().port)));
atEnd(() => proxy.close());
const origin = `http://127.0.0.1:${port}`;
try {
  await startServer(dist);
} catch (error) {
  await fail(error.message);
}

const browser = await launchChromium({work, log, finish, atEnd}, [], {defaultViewport: {width: 800, height: 636}});
const page = await browser.newPage();
await page.evaluateOnNewDocument(() => Object.defineProperty(navigator, 'languages', {get: () => ['ru-RU', 'ru']}));
const problems = [];
page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));

const {shot, differing, waitStill, waitChange, hold, answer} = pictures(page);
const showsDialog = async () => page.evaluate(async (png) => {
  const image = new Image();
  image.src = 'data:image/png;base64,' + png;
  await image.decode();
  const context = new OffscreenCanvas(1, 1).getContext('2d');
  context.drawImage(image, -250, -260);
  const [r, g, b] = context.getImageData(0, 0, 1, 1).data;
  return Math.abs(r - 0x10) + Math.abs(g - 0x30) + Math.abs(b - 0x6A) < 30;  // the dialog window's face
}, await shot());
const loadMenu = async (go = () => page.goto(`${origin}/play/`)) => {
  await go();
  await until('the first picture', 120, () => page.evaluate(() => window.Module && Module.firstPicture));
  return waitStill('the menu at rest');
};
const synced = () => until('the copy in IndexedDB', 30,
  () => page.evaluate(() => !Module.sprayrushSyncing && !Module.sprayrushSyncQueued));
const verified = (name) => until(`${name} verified on the table`, 120, async () => {
  await sleep(1000);  // the server counts pages per address
  const table = await fetch(`${origin}/cgi/version.pl?prg=Sprayrush&show&type=0&format=json`);
  if (!table.ok) return null;
  return (await table.json()).results.find((r) => r.proven && r.name === name);
});
// Whether every file of the page came from the worker's cache.
const allFromWorker = () => page.evaluate(() => {
  const entries = [...performance.getEntriesByType('navigation'), ...performance.getEntriesByType('resource')]
      .filter((e) => new URL(e.name).pathname.startsWith('/play/'));
  return entries.filter((e) => !e.workerStart).map((e) => e.name);
});

const step = async (name, body) => {
  try {
    await body();
    log(`ok: ${name}`);
  } catch (error) {
    const picture = join(tmpdir(), 'sprayrush-offline-failed.png');
    await page.screenshot({path: picture}).catch(() => {});
    await fail(`${name}: ${error.message} (the page as it was: ${picture})`);
  }
};
const sum = (list) => list.reduce((total, [, , , bytes]) => total + bytes, 0);

let menu, build;
await step('a first visit keeps the build for offline play', async () => {
  menu = await loadMenu();
  build = await until('the worker at work', 120, () => page.evaluate(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    const keys = await caches.keys();
    return registration && registration.active && registration.active.state === 'activated' && keys.length === 1 &&
        keys[0];
  }));
  log(`first visit: ${JSON.stringify(fetched)}, ${sum(fetched)} bytes of bodies; cache ${build}`);
  // What the browser asks of a page before it offers to install it: the manifest, its icons, the worker.
  const {installabilityErrors} = await (await page.createCDPSession()).send('Page.getInstallabilityErrors');
  if (installabilityErrors.length) throw new Error(`not installable: ${JSON.stringify(installabilityErrors)}`);
  if (seeded) {
    // A table whose last entry any game beats, as the game writes it.
    for (const name of readdirSync(seeded)) {
      const bytes = Array.from(readFileSync(join(seeded, name)));
      await page.evaluate((name, bytes) => Module.FS.writeFile('/game/Data/Save/' + name, new Uint8Array(bytes)), name, bytes);
    }
    await page.evaluate(() => new Promise((done) => Module.FS.syncfs(false, done)));
  }
});

await step('a second start fetches nothing but the check that the build is current', async () => {
  fetched = [];
  menu = await loadMenu(() => page.reload());
  const notWorker = await allFromWorker();
  if (notWorker.length) throw new Error(`not from the worker: ${notWorker}`);
  // The browser's check of the worker follows the page's start; wait for its answer.
  await until('the worker\'s check', 30, () => fetched.some(([, path]) => path === '/play/sw.js'));
  const others = fetched.filter(([, path]) => path !== '/play/sw.js');
  log(`second start: ${JSON.stringify(fetched)}, ${sum(fetched)} bytes of bodies`);
  if (others.length) throw new Error(`fetched ${JSON.stringify(others)}`);
});

await step('with the network cut, the page starts and a race plays; its result and replay wait', async () => {
  cut = true;
  fetched = [];
  const offlineMenu = await loadMenu(() => page.reload());
  if ((await differing(menu, offlineMenu)) > 200) throw new Error('the menu offline is not the menu');
  await page.mouse.click(650, 134);  // start
  const boats = await waitStill('the boats');
  await page.mouse.click(100, 260);  // the first boat
  await waitChange('the race', boats, [100, 150, 300, 300]);
  const start = await waitStill('the course standing under its banner', 30).catch(async () => shot());
  await page.keyboard.down('ArrowUp');
  await waitChange('the river moving', start, [177, 0, 432, 600], 30);
  await page.keyboard.up('ArrowUp');
  if (!seeded) return log('no seeded table: nothing is sent');
  await until('the leave question', 60, async () => (await showsDialog()) || hold('Escape', 10, showsDialog));
  await answer('KeyY', 'the name entry');
  const name = await until('the name entry', 60, async () => (await showsDialog()) && shot());
  await page.keyboard.type('Off');
  await waitChange('the name typed', name, [250, 325, 300, 38], 30, 300);
  await page.keyboard.press('Enter');
  await until('the send question', 30, showsDialog);
  await answer('KeyY', 'the result sent');
  await until('the replay kept unsent', 60, () => page.evaluate(() => {
    try { return Module.FS.readdir('/game/Data/Replays/Unsent').some((n) => n.endsWith('.replay')); } catch (e) { return false; }
  }));
  await synced();
  if (fetched.length) throw new Error(`fetched while cut off: ${JSON.stringify(fetched)}`);
});

if (seeded) {
  await step('with the network back, the next start sends the result made offline, and it ends verified', async () => {
    cut = false;
    await loadMenu(() => page.reload());
    const proven = await verified('Off');
    log(`verified: ${JSON.stringify(proven)}`);
  });
}

await step('a new build in place of the old is announced, and its restart runs it alone', async () => {
  // The same build with a mark in its page and its script, as a new one of its own.
  const next = join(work, 'next');
  mkdirSync(next);
  for (const name of readdirSync(dist)) if (statSync(join(dist, name)).isFile()) copyFileSync(join(dist, name), join(next, name));
  const marked = {'index.html': '<!-- next -->\n<script>window.pageBuild = "next";</script>\n',
                  'sprayrush.js': '\nModule.scriptBuild = "next";\n'};
  for (const [name, text] of Object.entries(marked)) {
    appendFileSync(join(next, name), text);
    rmSync(join(next, name + '.br'), {force: true});
    rmSync(join(next, name + '.gz'), {force: true});
  }
  const nextBuild = 'sprayrush-' + execFileSync('bash', [join(here, '../../tools/web/stamp-worker.sh'), next]).toString().trim();
  if (nextBuild === build) throw new Error('the new build has the old one\'s name');
  await startServer(next);
  await loadMenu(() => page.reload());
  // The old build runs until the player restarts.
  const old = await page.evaluate(() => [window.pageBuild || '', Module.scriptBuild || '']);
  if (old.join('')) throw new Error(`the new build's files in the old page: ${old}`);
  await until('the notice of a new version', 120, () => page.evaluate(() => !document.getElementById('update').hidden));
  const notice = await page.evaluate(() => document.getElementById('update').textContent.trim());
  if (notice !== 'Готова новая версия игры. Перезапустить') throw new Error(`the notice says "${notice}"`);
  await page.screenshot({path: join(tmpdir(), 'sprayrush-offline-update.png')});
  await page.click('#update a');
  await until('the new build running', 120, () => page.evaluate(() =>
    window.pageBuild === 'next' && window.Module && Module.scriptBuild === 'next' && Module.firstPicture).catch(() => false));
  await waitStill('the menu of the new build');
  const keys = await page.evaluate(() => caches.keys());
  if (JSON.stringify(keys) !== JSON.stringify([nextBuild])) throw new Error(`caches ${keys}, not ${nextBuild} alone`);
  const notWorker = await allFromWorker();
  if (notWorker.length) throw new Error(`not from the worker: ${notWorker}`);
});

if (problems.length) await fail(problems.join('; '));
await finish(0);
