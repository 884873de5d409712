// The web game on a phone, in Debian's headless Chromium with a phone's screen and touch:
//   node touch.mjs SERVER RUNNER DIST SEEDED-SAVE-FOLDER [SCREENSHOT-FOLDER]
// The controls appear after a touch, beside the picture in landscape and below it in
// portrait; a tap starts a game, the throttle moves the river, steering the boat, pause
// freezes the race, a quick tap of Escape asks the question; the name entry takes the
// phone's typing into a text field and that name is saved and sent; a double tap neither
// zooms nor scrolls; when the browser leaves full screen the game's option follows.
// Exit 77 when Chromium cannot start here. The names it reads from the page's Module:
// media/Platform/PageBridge.h.
import {readFileSync, readdirSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {launchChromium, run, sleep, startScores, until} from './harness.mjs';

const [server, runner, dist, seeded, shots = tmpdir()] = process.argv.slice(2);
const {work, log, finish, fail, atEnd} = run('touch');

const {child: scores, port} = await startScores(server, runner, dist, join(work, 'scores.db'));
atEnd(() => scores.kill('SIGTERM'));
if (!port) await fail('the score server did not start');
const origin = `http://127.0.0.1:${port}`;

const browser = await launchChromium({work, log, finish, atEnd});
const problems = [];
let page;
const newPage = async () => {
  page = await browser.newPage();
  await page.evaluateOnNewDocument(() => Object.defineProperty(navigator, 'languages', {get: () => ['ru-RU', 'ru']}));
  // A copy of the test's own beside one of the game's only does extra work, as it says.
  page.on('console', (m) => {
    if (m.type() === 'error' && !m.text().includes('FS.syncfs operations in flight')) problems.push(`console: ${m.text()}`);
  });
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
};
await newPage();
const phone = (width, height) => page.emulate({
  userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/131.0 Mobile Safari/537.36',
  viewport: {width, height, deviceScaleFactor: 1, isMobile: true, hasTouch: true, isLandscape: width > height},
});

const box = (selector) => page.$eval(selector, (e) => {
  const r = e.getBoundingClientRect();
  return {x: r.x, y: r.y, width: r.width, height: r.height};
});
// The picture as the player sees it, scaled back to 800 x 600 so that places are the game's.
const shot = async () => {
  const c = await box('#canvas');
  const png = await page.screenshot({clip: c, encoding: 'base64'});
  return page.evaluate(async (png) => {
    const image = new Image();
    image.src = 'data:image/png;base64,' + png;
    await image.decode();
    const canvas = new OffscreenCanvas(800, 600);
    const context = canvas.getContext('2d');
    context.imageSmoothingEnabled = false;
    context.drawImage(image, 0, 0, 800, 600);
    const data = context.getImageData(0, 0, 800, 600).data;
    // Cheap to keep and compare: every second pixel's colour.
    return Array.from(data.filter((_, i) => i % 8 < 3));
  }, png);
};
const differing = (a, b, [x, y, w, h] = [0, 0, 800, 600]) => {
  let count = 0;
  for (let row = y; row < y + h; ++row)
    for (let col = x - x % 2; col < x + w; col += 2) {
      const i = (row * 400 + col / 2) * 3;
      if (Math.abs(a[i] - b[i]) > 24 || Math.abs(a[i + 1] - b[i + 1]) > 24 || Math.abs(a[i + 2] - b[i + 2]) > 24) ++count;
    }
  return count;
};
async function waitStill(what, seconds = 60, region = undefined) {
  let last = await shot();
  return until(what, seconds, async () => {
    await sleep(400);
    const now = await shot();
    const still = differing(last, now, region) === 0;
    last = now;
    return still && now;
  });
}
const waitChange = (what, from, region, seconds = 30, least = 50) =>
  until(what, seconds, async () => { const now = await shot(); return differing(from, now, region) > least && now; });
// Where the player's boat is across the river: the middle of its red at the bottom.
const boatX = (s) => {
  let sum = 0, count = 0;
  for (let row = 450; row < 600; ++row)
    for (let col = 178; col < 610; col += 2) {
      const i = (row * 400 + col / 2) * 3;
      if (s[i] > 140 && s[i + 1] < 90 && s[i + 2] < 90) sum += col, ++count;
    }
  return count ? sum / count : NaN;
};
const river = [177, 0, 432, 600];
const showsDialog = async () => {
  const s = await shot();
  const i = (260 * 400 + 125) * 3;  // the dialog window's face at (250, 260)
  return Math.abs(s[i] - 0x10) + Math.abs(s[i + 1] - 0x30) + Math.abs(s[i + 2] - 0x6A) < 40;
};
// A point of the picture as a point of the page.
const onPicture = async (x, y) => {
  const c = await box('#canvas');
  return [c.x + (x + 0.5) * c.width / 800, c.y + (y + 0.5) * c.height / 600];
};
const tapPicture = async (x, y) => page.touchscreen.tap(...await onPicture(x, y));
const middleOf = async (control) => {
  const b = await box(`[data-control="${control}"]`);
  return [b.x + b.width / 2, b.y + b.height / 2];
};
// Fingers held on controls, each a touch point of its own.
const touch = await page.createCDPSession();
const fingers = [];
async function press(control) {
  const [x, y] = await middleOf(control);
  fingers.push({x, y, id: fingers.length + 1});
  await touch.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: fingers});
}
async function liftAll() {
  fingers.length = 0;
  await touch.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
}
// Holds controls until what they do shows, at most `seconds`.
async function hold(controls, seconds, test) {
  for (const control of controls) await press(control);
  try {
    return await until(`${controls} held`, seconds, test).catch(() => null);
  } finally {
    await liftAll();
  }
}
const tapControl = async (control) => page.touchscreen.tap(...await middleOf(control));
const overlaps = (a, b) => a.x < b.x + b.width - 1 && b.x < a.x + a.width - 1 && a.y < b.y + b.height - 1 &&
                           b.y < a.y + a.height - 1;
const controls = ['left', 'right', 'up', 'down', 'fire', 'pause', 'escape'];
const controlBoxes = async () => {
  const boxes = {};
  for (const c of controls) boxes[c] = await box(`[data-control="${c}"]`);
  return boxes;
};

const step = async (name, body) => {
  try {
    await body();
    log(`ok: ${name}`);
  } catch (error) {
    await page.screenshot({path: join(tmpdir(), 'sprayrush-touch-failed.png')}).catch(() => {});
    await fail(`${name}: ${error.message} (the page as it was: ${join(tmpdir(), 'sprayrush-touch-failed.png')})`);
  }
};
const loadMenu = async () => {
  await page.goto(`${origin}/play/`);
  await until('the first picture', 120, () => page.evaluate(() => window.Module && Module.firstPicture));
  return waitStill('the menu at rest');
};

await phone(844, 390);
await step('a table any game beats', async () => {
  await page.goto(`${origin}/play/`);
  await until('the game', 120, () => page.evaluate(() => window.Module && Module.firstPicture));
  for (const name of readdirSync(seeded)) {
    const bytes = Array.from(readFileSync(join(seeded, name)));
    await page.evaluate((name, bytes) => Module.FS.writeFile('/game/Data/Save/' + name, new Uint8Array(bytes)), name, bytes);
  }
  // After the game's own copy, if one runs: two at once is an error in the console.
  await until('the game\'s copy', 30, () => page.evaluate(() => !Module.sprayrushSyncing && !Module.sprayrushSyncQueued));
  await page.evaluate(() => new Promise((done) => Module.FS.syncfs(false, done)));
});

let menu;
await step('landscape: the controls appear after a touch, beside the picture and covering none of it', async () => {
  menu = await loadMenu();
  const hidden = await controlBoxes();
  if (Object.values(hidden).some((b) => b.width || b.height)) throw new Error('controls shown before any touch');
  await page.touchscreen.tap(5, 385);  // the page's bar, below the picture
  await until('the controls', 10, async () => (await box('[data-control="fire"]')).width > 0);
  const picture = await box('#canvas');
  const boxes = await controlBoxes();
  for (const [name, b] of Object.entries(boxes)) {
    if (!b.width || overlaps(b, picture) || b.x < 0 || b.x + b.width > 844 || b.y < 0 || b.y + b.height > 390)
      throw new Error(`${name} at ${JSON.stringify(b)}, the picture at ${JSON.stringify(picture)}`);
  }
  if (picture.width < 400) throw new Error(`the picture is only ${picture.width} wide`);
});

let start;
await step('a tap starts a game, a held throttle moves the river, a held steering control the boat', async () => {
  await tapPicture(650, 134);  // start
  const boats = await waitStill('the boats');
  await tapPicture(100, 260);  // the first boat
  await waitChange('the race', boats, [100, 150, 300, 300]);
  start = await waitStill('the course standing under its banner', 30).catch(() => shot());
  if (!await hold(['up'], 30, async () => differing(start, await shot(), river) > 50))
    throw new Error('the river did not move');
  const from = boatX(await shot());
  if (!await hold(['left'], 20, async () => boatX(await shot()) < from - 20))
    throw new Error(`the boat did not move left of ${from}`);
  await page.screenshot({path: join(shots, 'touch-landscape.png')});
  // Two thumbs at once: throttle and steering.
  const left = boatX(await shot());
  if (!await hold(['up', 'right'], 20, async () => boatX(await shot()) > left + 20))
    throw new Error(`the boat did not move right of ${left} under two thumbs`);
});

await step('pause freezes the race', async () => {
  const racing = await shot();
  await tapControl('pause');
  await waitChange('the pause caption', racing, [320, 270, 160, 45]);
  const paused = await waitStill('the pause at rest', 30, river);
  const frozen = await hold(['up', 'left'], 3, async () => differing(paused, await shot(), river) > 0);
  if (frozen) throw new Error('the race moved while paused');
  await tapControl('pause');
  if (!await hold(['up'], 30, async () => differing(paused, await shot(), river) > 50))
    throw new Error('the race did not go on after the pause');
});

let typed;
await step('a quick tap of Escape asks the question; the name entry takes the phone\'s typing', async () => {
  // Pressed and let go within one frame: the game must still see it.
  await page.evaluate(() => pressKeys(['escape']));
  await until('the leave question', 30, showsDialog);
  await tapPicture(307 + 20, 340 + 10);  // Yes
  await until('the text field', 60, () => page.evaluate(() => document.activeElement.id === 'typing'));
  const before = await page.$eval('#typing', (e) => e.value);
  // As a phone's keyboard types: text put in, no keys.
  await page.keyboard.sendCharacter('Тач');
  await until('the name in the game', 30, () => page.$eval('#typing', (e, name) => e.value === name, before + 'Тач'));
  await page.keyboard.press('Backspace');  // a key of a keyboard reaches the game itself
  await page.keyboard.sendCharacter('ч1');
  typed = before + 'Тач1';
  await until('the name mirrored', 30, () => page.$eval('#typing', (e, typed) => e.value === typed, typed));
  await page.keyboard.press('Enter');
  await until('the text field gone', 30, () => page.evaluate(() => document.activeElement.id !== 'typing' &&
    getComputedStyle(document.getElementById('typing')).display === 'none'));
  await until('the send question', 30, showsDialog);
  await tapPicture(315 + 20, 344 + 10);  // Yes, send
  const sent = await until('the result on the table', 120, async () => {
    await sleep(1000);  // the server counts pages per address
    const answer = await fetch(`${origin}/cgi/version.pl?prg=Sprayrush&show&type=0&format=json`);
    return answer.ok && (await answer.json()).results.find((r) => r.name === typed);
  });
  log(`sent: ${JSON.stringify(sent)}`);
  const table = await page.evaluate(() => Array.from(Module.FS.readFile('/game/Data/Save/hs')));
  const cp1251 = Buffer.from(typed.replace(/[а-я]/gi, (c) => String.fromCharCode(c.charCodeAt(0) - 0x350)), 'latin1');
  if (!Buffer.from(table).includes(cp1251)) throw new Error(`the saved table lacks ${typed}`);
});

await step('portrait: the controls below the picture; a double tap neither zooms nor scrolls', async () => {
  await page.close();
  await newPage();
  await phone(390, 844);
  await loadMenu();
  const size = await page.evaluate(() => [innerWidth, innerHeight]);
  if (size.join() !== '390,844') throw new Error(`the page is ${size}`);
  await page.touchscreen.tap(5, 830);
  await until('the controls', 10, async () => (await box('[data-control="fire"]')).width > 0);
  const picture = await box('#canvas');
  const boxes = await controlBoxes();
  for (const [name, b] of Object.entries(boxes))
    if (!b.width || b.y < picture.y + picture.height || b.y + b.height > 844 - 36)
      throw new Error(`${name} at ${JSON.stringify(b)}, the picture at ${JSON.stringify(picture)}`);
  if (picture.width < 389) throw new Error(`the picture is only ${picture.width} wide`);
  await page.screenshot({path: join(shots, 'touch-portrait.png')});
  for (const [x, y] of [await onPicture(400, 40), await middleOf('fire')]) {
    await page.touchscreen.tap(x, y);
    await sleep(80);
    await page.touchscreen.tap(x, y);
    await sleep(600);
    const view = await page.evaluate(() => [visualViewport.scale, scrollX, scrollY, visualViewport.offsetTop,
                                            getSelection().toString()]);
    if (JSON.stringify(view) !== '[1,0,0,0,""]') throw new Error(`after a double tap at ${x}, ${y}: ${view}`);
  }
});

await step('the browser leaving full screen switches the game\'s option off', async () => {
  const altEnter = async () => {
    await page.keyboard.down('Alt');
    await page.keyboard.press('Enter');
    await page.keyboard.up('Alt');
  };
  await altEnter();
  await until('the full screen', 30, () => page.evaluate(() => !!document.fullscreenElement));
  await page.evaluate(() => document.exitFullscreen());
  await until('the option off', 30, () => page.evaluate(() => !document.fullscreenElement && !Module.sprayrushWantsFullScreen));
  await sleep(500);
  await altEnter();
  await until('the full screen again', 30, () => page.evaluate(() => !!document.fullscreenElement));
  if (await page.evaluate(() => document.body.classList.contains('touch'))) throw new Error('the controls stay after keys');
  await altEnter();
  await until('the window again', 30, () => page.evaluate(() => !document.fullscreenElement));
});
if (problems.length) await fail(problems.join('; '));
await finish(0);
