// What the Chromium scripts share: a work folder and an end that closes what they started,
// patient waits, the score server with the page, and Chromium as this machine starts it.
import {spawn} from 'node:child_process';
import {mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import puppeteer from 'puppeteer-core';

export const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// Generous limits: the machine is shared; nothing waits for a fixed time to pass.
export async function until(what, seconds, test) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const value = await test();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(200);
  }
}

// A script's run: its folder, its log, and its end, which undoes what atEnd was given,
// the last first, then takes the folder away.
export function run(name) {
  const work = mkdtempSync(join(tmpdir(), `sprayrush-${name}-`));
  const log = (text) => console.log(`[${name}] ${text}`);
  const ends = [];
  const finish = async (status) => {
    for (const end of ends.reverse()) await end();
    rmSync(work, {recursive: true, force: true});
    process.exit(status);
  };
  const fail = (text) => {
    log(`FAIL: ${text}`);
    return finish(1);
  };
  return {work, log, finish, fail, atEnd: (end) => ends.push(end)};
}

// The score server with the page in DIST and the replay runner; its process and port (null
// when it did not start).
export async function startScores(server, runner, dist, db) {
  const child = spawn(server, ['--port', '0', '--db', db, '--web', dist, '--replay-runner', runner],
                      {stdio: ['ignore', 'pipe', 'inherit']});
  const port = await new Promise((done) => {
    let said = '';
    child.stdout.on('data', (chunk) => {
      said += chunk;
      const found = said.match(/ port ([0-9]+)/);
      if (found) done(found[1]);
    });
    child.once('exit', () => done(null));
  });
  return {child, port};
}

// Debian's Chromium, headless, kept off the closed network; the run ends with 77 (skipped)
// where it cannot start.
export async function launchChromium({work, log, finish, atEnd}, args = [], options = {}) {
  try {
    const browser = await puppeteer.launch({
      executablePath: '/usr/bin/chromium', headless: true, userDataDir: join(work, 'profile'),
      args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
             '--disable-component-update', '--disable-sync', '--autoplay-policy=no-user-gesture-required', ...args],
      protocolTimeout: 120000, ...options,
    });
    atEnd(() => browser.close().catch(() => {}));
    return browser;
  } catch (error) {
    log(`SKIPPED: Chromium cannot start here: ${error.message.split('\n')[0]}`);
    return finish(77);
  }
}

// Pictures of a page whose canvas is the whole 800 x 600 at the top of its viewport (page
// pixels are picture pixels), as base64 PNGs, waits on them, and keys held until they show.
export function pictures(page) {
  const shot = () => page.screenshot({clip: {x: 0, y: 0, width: 800, height: 600}, encoding: 'base64'});
  // Pixels that differ by more than a little in a region, counted by the page itself.
  const differing = (a, b, [x, y, w, h] = [0, 0, 800, 600]) => page.evaluate(async (a, b, x, y, w, h) => {
    const pixels = async (png) => {
      const image = new Image();
      image.src = 'data:image/png;base64,' + png;
      await image.decode();
      const context = new OffscreenCanvas(w, h).getContext('2d');
      context.drawImage(image, -x, -y);
      return context.getImageData(0, 0, w, h).data;
    };
    const [p, q] = [await pixels(a), await pixels(b)];
    let count = 0;
    for (let i = 0; i < p.length; i += 4)
      if (Math.abs(p[i] - q[i]) > 24 || Math.abs(p[i + 1] - q[i + 1]) > 24 || Math.abs(p[i + 2] - q[i + 2]) > 24) ++count;
    return count;
  }, a, b, x, y, w, h);
  const colourAt = (png, x, y) => page.evaluate(async (png, x, y) => {
    const image = new Image();
    image.src = 'data:image/png;base64,' + png;
    await image.decode();
    const context = new OffscreenCanvas(1, 1).getContext('2d');
    context.drawImage(image, -x, -y);
    return Array.from(context.getImageData(0, 0, 1, 1).data.slice(0, 3));
  }, png, x, y);
  const waitStill = async (what, seconds = 60) => {
    let last = await shot();
    return until(what, seconds, async () => {
      await sleep(400);
      const now = await shot();
      const still = now === last;
      last = now;
      return still && now;
    });
  };
  const waitChange = (what, from, region, seconds = 30, least = 50) =>
    until(what, seconds, async () => { const now = await shot(); return (await differing(from, now, region)) > least && now; });
  // Holds a key down until what it does shows, at most `seconds`: the game reads keys once
  // a frame, and a press shorter than a frame goes unseen.
  const hold = async (key, seconds, test) => {
    await page.keyboard.down(key);
    try {
      const end = Date.now() + seconds * 1000;
      for (;;) {
        const value = await test();
        if (value || Date.now() > end) return value;
        await sleep(200);
      }
    } finally {
      await page.keyboard.up(key);
    }
  };
  // A question takes its answer once it has opened: the key held until the question goes.
  const answer = async (key, what) => {
    const question = await shot();
    const gone = async () => (await differing(question, await shot(), [220, 230, 360, 150])) > 300;
    await until(what, 60, () => hold(key, 20, gone));
  };
  return {shot, differing, colourAt, waitStill, waitChange, hold, answer};
}
