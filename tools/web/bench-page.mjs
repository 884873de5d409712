// The page's figures in headless Chromium, beside its floor (SDL alone presenting
// 800 x 600 every 15 ms in the same page, through WebGL and, as the game does, through a
// 2D canvas with SDL's software renderer): the time from navigation to the first picture
// (fresh and with the files cached), what the page downloads, and the CPU of the whole
// browser (every process) per second, the game in the menu at rest, in a tab behind another
// and in a race, beside a blank page's.
//   node tools/web/bench-page.mjs GAME-ORIGIN FLOOR-ORIGIN [OTHER-GAME-ORIGIN]
// (another build of the page, measured in the menu, hidden and in a race beside the game)
// Reports and never fails. Module.firstPicture: media/Platform/PageBridge.h.
import {mkdtempSync, readFileSync, readdirSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {createRequire} from 'node:module';

const require = createRequire(new URL('../../tests/web/package.json', import.meta.url));
const puppeteer = require('puppeteer-core');
const [origin, floorOrigin, otherOrigin] = process.argv.slice(2);
const profile = mkdtempSync(join(tmpdir(), 'sprayrush-bench-page-'));
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
const browser = await puppeteer.launch({
  executablePath: '/usr/bin/chromium', headless: true, userDataDir: profile,
  args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
         '--disable-component-update', '--disable-sync', '--autoplay-policy=no-user-gesture-required'],
  defaultViewport: {width: 800, height: 636},
});
// Clock ticks of a process tree, from /proc.
const ticks = (root) => {
  let sum = 0;
  const children = new Map();
  for (const pid of readdirSync('/proc').filter((n) => /^[0-9]+$/.test(n))) {
    try {
      const fields = readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
      children.set(pid, {parent: fields[1], cpu: +fields[11] + +fields[12]});
    } catch (e) {}
  }
  const walk = (pid) => {
    sum += children.get(pid)?.cpu ?? 0;
    for (const [child, c] of children) if (c.parent === pid) walk(child);
  };
  walk(String(root));
  return sum;
};
const cpu = async (seconds) => {
  const before = ticks(browser.process().pid);
  await sleep(seconds * 1000);
  return (ticks(browser.process().pid) - before) / (100 * seconds) * 100;  // % of a core
};
const page = await browser.newPage();
const start = async (at = origin, query = '') => {
  await page.goto(at + '/play/' + query);
  for (;;) {
    const first = await page.evaluate(() => window.Module && Module.firstPicture);
    if (first) return first;
    await sleep(50);
  }
};
const startups = async (at) => {
  const fresh = await start(at);
  const cached = [];
  for (let i = 0; i < 5; ++i) cached.push(await start(at));
  cached.sort((a, b) => a - b);
  return {fresh, cached};
};
const ms = (t) => `${Math.round(t.fresh)} ms fresh, ${Math.round(t.cached[2])} ms (${Math.round(t.cached[0])} to ` +
                  `${Math.round(t.cached[4])}) cached`;
// The browser with a blank page: what nothing costs.
await page.goto('about:blank');
await sleep(2000);
const idle = await cpu(5);
const floor = await startups(floorOrigin);
await sleep(3000);
const floorCpu = await cpu(5);
await start(floorOrigin, '?software');
await sleep(3000);
const floor2dCpu = await cpu(5);
const fresh = await start();
const bytes = await page.evaluate(() => performance.getEntriesByType('resource').reduce((s, r) => s + r.transferSize, 0) +
                                       performance.getEntriesByType('navigation')[0].transferSize);
const cached = [];
for (let i = 0; i < 5; ++i) cached.push(await start());
cached.sort((a, b) => a - b);
// The menu at rest, the same in a tab behind another, then a race: the throttle held after
// the first boat.
const play = async () => {
  await sleep(3000);
  const menu = await cpu(5);
  // What is left without the sound output (the tune and its mixing).
  await page.evaluate(() => Module.SDL2.audioContext.suspend());
  await sleep(1000);
  const silent = await cpu(5);
  await page.evaluate(() => Module.SDL2.audioContext.resume());
  const front = await browser.newPage();
  await front.bringToFront();
  await sleep(1000);
  const away = await page.evaluate(() => document.visibilityState);
  const hidden = await cpu(5);
  await front.close();
  await page.bringToFront();
  await sleep(1000);
  await page.mouse.click(650, 134);
  await sleep(1500);
  await page.mouse.click(100, 260);
  await sleep(3000);
  await page.keyboard.down('ArrowUp');
  await sleep(500);
  const race = await cpu(5);
  await page.keyboard.up('ArrowUp');
  return {menu, silent, hidden: `${hidden.toFixed(1)} % (${away})`, race};
};
const {menu, silent, hidden, race} = await play();
let other;
if (otherOrigin) {
  await start(otherOrigin);
  other = await play();
}
const game = {fresh, cached};
const ratio = (a, b) => (a / b).toFixed(2);
console.log(`page floor: first picture ${ms(floor)}; CPU of the browser (all its processes) ${floorCpu.toFixed(1)} % ` +
            `of a core through WebGL, ${floor2dCpu.toFixed(1)} % through a 2D canvas`);
console.log(`page game: first picture ${ms(game)}: ${ratio(game.cached[2], floor.cached[2])}x the floor cached; ` +
            `${bytes} bytes downloaded`);
console.log(`page game: CPU menu ${menu.toFixed(1)} % (${ratio(menu, floor2dCpu)}x), without its sound output ` +
            `${silent.toFixed(1)} % (${ratio(silent, floor2dCpu)}x), in a hidden tab ${hidden} ` +
            `beside a blank page's ${idle.toFixed(1)} %, race ${race.toFixed(1)} % ` +
            `(${ratio(race, floor2dCpu)}x the 2D-canvas floor, ${ratio(race, floorCpu)}x the WebGL one)`);
if (other) {
  console.log(`page other build: CPU menu ${other.menu.toFixed(1)} %, without its sound output ${other.silent.toFixed(1)} %, ` +
              `hidden ${other.hidden}, race ${other.race.toFixed(1)} % ` +
              `(this build's race ${ratio(race, other.race)}x that)`);
}
await browser.close();
rmSync(profile, {recursive: true, force: true});
