// The web game in Debian's headless Chromium, against our score server:
//   node page.mjs SERVER RUNNER DIST [LINUX-MENU.png] [SEEDED-SAVE-FOLDER]
// The page loads with no error; its menu is the Linux build's; an option switched survives
// a reload; the menu at rest asks for no frames and a key wakes it; a hidden tab is silent
// until seen again; a race starts from the keys and mouse, runs a frame at every display
// frame, the river moves and the sound plays; a
// game's result and replay, sent from the page, end verified on the table; the table's
// "watch" link plays that game in the page and the menu comes back at its end; in full screen
// on a wider screen the picture fills its height, centred, and clicks land on its buttons;
// the page speaks the language of its address, else the game's last, else the browser's, and
// an English browser's first visit starts the game itself in English;
// the English table's links start the game in English, which it keeps.
// Exit 77 when Chromium cannot start here. The names it reads from the page's Module
// (firstPicture, sprayrushSyncing, ...): media/Platform/PageBridge.h lists them all.
import {readFileSync, readdirSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {launchChromium, pictures, run, sleep, startScores, until} from './harness.mjs';

const [server, runner, dist, linuxMenu, seeded] = process.argv.slice(2);
const {work, log, finish, fail, atEnd} = run('web');

// --- the score server, with the page ---
const {child: scores, port} = await startScores(server, runner, dist, join(work, 'scores.db'));
atEnd(() => scores.kill('SIGTERM'));
if (!port) await fail('the score server did not start');
const origin = `http://127.0.0.1:${port}`;

// --- the browser ---
// A screen wider than 4:3 and larger than the page, for full screen.
const browser = await launchChromium({work, log, finish, atEnd}, ['--screen-info={1920x1080}'],
                                     {defaultViewport: {width: 800, height: 636}});
const page = await browser.newPage();
// A Russian reader's browser, whatever this machine's language: the game speaks Russian as
// the Linux build does, until the address asks for English.
await page.evaluateOnNewDocument(() => Object.defineProperty(navigator, 'languages', {get: () => ['ru-RU', 'ru']}));
// The frames the page asks for, and a count of the display's own frames beside them.
await page.evaluateOnNewDocument(() => {
  const request = window.requestAnimationFrame.bind(window);
  window.frameRequests = 0;
  window.requestAnimationFrame = (callback) => {
    ++window.frameRequests;
    return request(callback);
  };
  window.displayFrames = (ms) => new Promise((done) => {
    const end = performance.now() + ms;
    let frames = 0;
    const tick = () => (++frames, performance.now() < end ? request(tick) : done(frames));
    request(tick);
  });
});
const frameRequests = () => page.evaluate(() => window.frameRequests);
const problems = [];
page.on('console', (m) => { if (m.type() === 'error') problems.push(`console: ${m.text()}`); });
page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
page.on('response', (r) => { if (r.status() >= 400) problems.push(`${r.status()} for ${r.url()}`); });

// The canvas is the whole 800 x 600 at the top of this viewport: page pixels are picture pixels.
const {shot, differing, colourAt, waitStill, waitChange, hold, answer} = pictures(page);
const readFile = (path) => page.evaluate((path) => {
  try { return Array.from(Module.FS.readFile(path)); } catch (e) { return null; }
}, path);
const click = (x, y) => page.mouse.click(x, y);
const dialogFace = [0x10, 0x30, 0x6A];  // the dialog window at (250, 260)
const showsDialog = async () => {
  const [r, g, b] = await colourAt(await shot(), 250, 260);
  return Math.abs(r - dialogFace[0]) + Math.abs(g - dialogFace[1]) + Math.abs(b - dialogFace[2]) < 30;
};
const banner = [0, 0, 800, 90];  // the menus' title, which no race shows

const step = async (name, body) => {
  try {
    await body();
    log(`ok: ${name}`);
  } catch (error) {
    await page.screenshot({path: join(tmpdir(), 'sprayrush-web-failed.png')}).catch(() => {});
    await fail(`${name}: ${error.message} (the page as it was: ${join(tmpdir(), 'sprayrush-web-failed.png')})`);
  }
};

let menu, optionsShot;
const loadMenu = async (url = `${origin}/play/`) => {
  await page.goto(url);
  await until('the first picture', 120, () => page.evaluate(() => window.Module && Module.firstPicture));
  return waitStill('the menu at rest');
};

await step('the page loads and shows the menu with no error', async () => {
  menu = await loadMenu();
  const figures = await page.evaluate(() => ({
    firstPicture: Math.round(Module.firstPicture),
    bytes: performance.getEntriesByType('resource').reduce((sum, r) => sum + r.transferSize, 0) +
        performance.getEntriesByType('navigation')[0].transferSize,
  }));
  log(`first picture ${figures.firstPicture} ms after navigation, ${figures.bytes} bytes transferred`);
  if (problems.length) throw new Error(problems.join('; '));
});

await step('the menu is the Linux build\'s', async () => {
  if (!linuxMenu) return log('no Linux menu picture given: not compared');
  const linux = readFileSync(linuxMenu).toString('base64');
  const count = await differing(menu, linux);
  log(`the menu differs from the Linux build's in ${count} pixels`);
  if (count > 200) throw new Error(`${count} pixels differ`);
});

await step('an option switched survives a reload', async () => {
  await click(650, 194);  // options
  const options = await waitStill('the options');
  const before = await readFile('/game/Data/Save/options');
  await click(200, 320);  // sound
  await waitChange('the sound switch', options, [425, 308, 80, 24]);
  await click(650, 194);  // back
  await waitStill('the menu');
  const after = await until('the saved options', 30, async () => {
    const bytes = await readFile('/game/Data/Save/options');
    return bytes && JSON.stringify(bytes) !== JSON.stringify(before) && bytes;
  });
  await until('the copy in IndexedDB', 30, () => page.evaluate(() => !Module.sprayrushSyncing && !Module.sprayrushSyncQueued));
  await loadMenu();
  log(`first picture ${Math.round(await page.evaluate(() => Module.firstPicture))} ms after navigation with the files cached`);
  const reloaded = await readFile('/game/Data/Save/options');
  if (JSON.stringify(reloaded) !== JSON.stringify(after)) throw new Error('the options came back otherwise');
  const sound = (bytes) => Buffer.from(bytes).toString('latin1').split('\r\n')[2];
  if (!before || sound(before) === sound(after)) throw new Error('the sound option was not saved');
  // Sound on again, for the race.
  await click(650, 194);
  const again = optionsShot = await waitStill('the options');
  await click(200, 320);
  await waitChange('the sound switch', again, [425, 308, 80, 24]);
  await click(650, 194);
  await waitStill('the menu');
});

await step('the menu at rest asks for no frames, and a key wakes it at once', async () => {
  // The tune's next order wakes it for a few frames now and then.
  await until('the page at rest', 30, async () => {
    const before = await frameRequests();
    await sleep(2000);
    return (await frameRequests()) - before < 10;
  });
  const rest = await shot();
  const resting = await frameRequests();
  await page.keyboard.down('ArrowDown');
  if ((await frameRequests()) === resting) throw new Error('the key asked for no frame');
  // "At once" is the frame asked for above; the picture may take a loaded machine longer.
  const lit = await waitChange('the next button lit', rest, [540, 100, 260, 380], 30);
  await page.keyboard.up('ArrowDown');
  await page.keyboard.down('ArrowUp');
  await waitChange('the start button lit again', lit, [540, 100, 260, 380], 30);
  await page.keyboard.up('ArrowUp');
});

await step('a tab out of sight stops its sound, and plays on when seen again', async () => {
  const sound = () => page.evaluate(() => Module.SDL2.audioContext.state);
  await until('the sound playing', 30, async () => (await sound()) === 'running');
  const front = await browser.newPage();
  await front.bringToFront();
  await until('the sound stopped', 30, async () => (await sound()) === 'suspended');
  await front.close();
  await page.bringToFront();
  await until('the sound again', 30, async () => (await sound()) === 'running');
});

if (seeded) {
  // A table whose last entry any game beats, as the game writes it.
  await step('a seeded high-score table', async () => {
    for (const name of readdirSync(seeded)) {
      const bytes = Array.from(readFileSync(join(seeded, name)));
      await page.evaluate((name, bytes) => Module.FS.writeFile('/game/Data/Save/' + name, new Uint8Array(bytes)), name, bytes);
    }
    await page.evaluate(() => new Promise((done) => Module.FS.syncfs(false, done)));
    menu = await loadMenu();
  });
}

let raceShot;
await step('keys start a race, the river moves and the sound plays', async () => {
  await page.evaluate(() => {
    // Listens to what the mixer gives the browser.
    window.loudest = 0;
    const node = Module.SDL2.audio.scriptProcessorNode;
    const mix = node.onaudioprocess;
    node.onaudioprocess = (e) => {
      mix(e);
      for (const sample of e.outputBuffer.getChannelData(0)) window.loudest = Math.max(window.loudest, Math.abs(sample));
    };
  });
  await click(650, 134);  // start
  const boats = await waitStill('the boats');
  await click(100, 260);  // the first boat
  await waitChange('the race', boats, [100, 150, 300, 300]);
  const start = await waitStill('the course standing under its banner', 30).catch(async () => shot());
  await page.keyboard.down('ArrowUp');
  raceShot = await waitChange('the river moving', start, [177, 0, 432, 600], 30);
  // A race never rests: a frame asked for at every display frame.
  const asked = await frameRequests();
  const shown = await page.evaluate(() => displayFrames(1000));
  const rate = ((await frameRequests()) - asked) / shown;
  await page.keyboard.up('ArrowUp');
  if (rate < 0.9) throw new Error(`the race asked for ${rate.toFixed(2)} frames a display frame`);
  const state = await page.evaluate(() => Module.SDL2.audioContext.state);
  if (state !== 'running') throw new Error(`the sound is ${state}`);
  await until('sound', 30, () => page.evaluate(() => window.loudest > 0.01));
});

let proven;
if (seeded) {
  await step('the result and the replay sent from the page end verified on the table', async () => {
    // Escape asks, unless another notice (a crash, the time) holds the race just then:
    // then it is pressed again.
    await until('the leave question', 60, async () => (await showsDialog()) || hold('Escape', 10, showsDialog));
    await answer('KeyY', 'the name entry');
    // Its cursor blinks, so the entry is never still: the name typed is told by more
    // pixels than the cursor has.
    const name = await until('the name entry', 60, async () => (await showsDialog()) && shot());
    await page.keyboard.type('Web');
    await waitChange('the name typed', name, [250, 325, 300, 38], 30, 300);
    await page.keyboard.press('Enter');
    await until('the send question', 30, showsDialog);
    await answer('KeyY', 'the result sent');
    proven = await until('the verified result', 120, async () => {
      await sleep(1000);  // the server counts pages per address
      const answer = await fetch(`${origin}/cgi/version.pl?prg=Sprayrush&show&type=0&format=json`);
      if (!answer.ok) return null;
      return (await answer.json()).results.find((r) => r.proven && r.name === 'Web');
    });
    log(`verified: ${JSON.stringify(proven)}`);
  });

  await step('the table\'s watch link plays the game in the page, and the menu comes back', async () => {
    const table = await (await fetch(`${origin}/cgi/version.pl?prg=Sprayrush&show&type=0`)).text();
    const link = table.match(/href="\.\.(\/play\/\?replay=[0-9]+)&amp;lang=ru"/);
    if (!link) throw new Error('no watch link in Russian on the table');
    await page.goto(`${origin}${link[1]}&lang=ru`);
    await until('the first picture', 120, () => page.evaluate(() => window.Module && Module.firstPicture));
    await until('the race being watched', 60, async () => (await differing(menu, await shot(), banner)) > 2000);
    await page.screenshot({path: join(tmpdir(), 'sprayrush-web-watching.png')});
    // The game ended on the high-score screen, and so does its replay.
    await until('the menu after the replay', 180, async () => (await differing(menu, await shot(), banner)) < 200);
  });
}
await step('full screen: the picture fills the screen\'s height, centred and sharp, and a click lands on its button', async () => {
  menu = await loadMenu();
  // The page's size no longer binds the viewport: full screen gives it the whole screen.
  await page.setViewport(null);
  const altEnter = async () => {
    await page.keyboard.down('Alt');
    await page.keyboard.press('Enter');
    await page.keyboard.up('Alt');
  };
  const canvasBox = () => page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return [r.x, r.y, r.width, r.height].map(Math.round);
  });
  const windowed = await canvasBox();
  await altEnter();
  await until('the full screen', 30, () => page.evaluate(() => document.fullscreenElement && innerWidth === 1920));
  const box = await canvasBox();
  if (JSON.stringify(box) !== '[240,0,1440,1080]') throw new Error(`the picture is at ${box} in 1920 x 1080`);
  // The screen scaled back to 800 x 600 by taking each picture pixel's middle is the menu again.
  const scaledBack = async () => page.evaluate(async (png) => {
    const image = new Image();
    image.src = 'data:image/png;base64,' + png;
    await image.decode();
    const canvas = new OffscreenCanvas(800, 600);
    const context = canvas.getContext('2d');
    context.imageSmoothingEnabled = false;
    context.drawImage(image, 240, 0, 1440, 1080, 0, 0, 800, 600);
    const bytes = new Uint8Array(await (await canvas.convertToBlob()).arrayBuffer());
    let text = '';
    for (const byte of bytes) text += String.fromCharCode(byte);
    return btoa(text);
  }, await page.screenshot({encoding: 'base64'}));
  const count = await differing(menu, await scaledBack());
  if (count > 200) throw new Error(`the full-screen picture differs from the window's in ${count} pixels`);
  await page.mouse.click(240 + 650 * 1.8, 194 * 1.8);  // options
  // The options as in the window below their switches (full screen is on now, sound was off then).
  await until('the options in full screen', 30, async () =>
    (await differing(optionsShot, await scaledBack(), [0, 340, 800, 260])) < 200);
  // The options open with their first line hot for the keys; the pointer must move onto
  // the button again to make it the one a click presses.
  await page.mouse.move(240 + 640 * 1.8, 190 * 1.8);
  await page.mouse.click(240 + 650 * 1.8, 194 * 1.8);  // back
  await until('the options closed in full screen', 30, async () => (await differing(optionsShot, await scaledBack())) > 20000);
  await altEnter();
  await until('the window again', 30, async () =>
    !(await page.evaluate(() => document.fullscreenElement)) && JSON.stringify(await canvasBox()) === JSON.stringify(windowed));
});

await step('before the game speaks, the page speaks the language of its address, else its last, else the browser\'s', async () => {
  // A browser of its own for each case (no language kept), and no game to speak.
  const cases = [
    {languages: ['en-US', 'en'], query: '', expected: 'en'},
    {languages: ['de-DE', 'ru'], query: '', expected: 'en'},
    {languages: ['uk-UA', 'en'], query: '', expected: 'ru'},
    {languages: [], query: '', expected: 'ru'},
    {languages: ['ru-RU'], query: '?lang=en', expected: 'en'},
    {languages: ['en-US'], query: '?lang=ru', expected: 'ru'},
    {languages: ['en-US'], query: '?lang=de', expected: 'en'},
    {languages: ['en-US'], query: '', last: 'ru', expected: 'ru'},
  ];
  for (const c of cases) {
    const context = await browser.createBrowserContext();
    try {
      const tab = await context.newPage();
      await tab.evaluateOnNewDocument((languages, last) => {
        Object.defineProperty(navigator, 'languages', {get: () => languages});
        Object.defineProperty(navigator, 'language', {get: () => languages[0]});
        if (last) localStorage.setItem('sprayrush-language', last);
      }, c.languages, c.last);
      await tab.setRequestInterception(true);
      tab.on('request', (r) => r.url().endsWith('/sprayrush.js')
        ? r.respond({status: 200, contentType: 'text/javascript', body: ''}) : r.continue());
      await tab.goto(`${origin}/play/${c.query}`);
      const said = await tab.evaluate(() => ({
        lang: document.documentElement.lang, status: document.getElementById('status').textContent,
        table: document.getElementById('table').textContent, link: document.getElementById('table').search,
        kept: localStorage.getItem('sprayrush-language'),
      }));
      const words = {en: ['Loading…', 'World High Scores'], ru: ['Загрузка…', 'Таблица рекордов']}[c.expected];
      if (said.lang !== c.expected || said.status !== words[0] || said.table !== words[1] ||
          !said.link.endsWith('&lang=' + c.expected) || said.kept !== (c.last || null))
        throw new Error(`${JSON.stringify(c)}: the page said ${JSON.stringify(said)}`);
    } finally {
      await context.close();
    }
  }
});

await step('the English table starts the game in English, which it keeps, and ?lang=ru brings Russian back', async () => {
  const table = await (await fetch(`${origin}/cgi/version.pl?prg=Sprayrush&show&type=0`,
                                   {headers: {'Accept-Language': 'en-US,en;q=0.9'}})).text();
  if (!table.includes('<h2>WORLD HIGH SCORES</h2>')) throw new Error('the table is not in English');
  if (seeded && !/href="\.\.\/play\/\?replay=[0-9]+&amp;lang=en"/.test(table)) throw new Error('no watch link in English');
  const play = table.match(/href="\.\.(\/play\/\?lang=en)"/);
  if (!play) throw new Error('no link to play in English');
  await page.setViewport({width: 800, height: 636});
  menu = await loadMenu();
  const spoken = () => page.evaluate(() => localStorage.getItem('sprayrush-language'));
  if (await spoken() !== 'ru') throw new Error(`the page kept ${await spoken()} before`);
  const english = await loadMenu(`${origin}${play[1]}`);
  // Only the game's word reaches the page's store.
  await until('the game saying it speaks English', 30, async () => (await spoken()) === 'en');
  const words = await page.evaluate(() => [document.documentElement.lang, document.getElementById('table').textContent]);
  if (words.join() !== 'en,World High Scores') throw new Error(`the page says ${words}`);
  const count = await differing(menu, english);
  if (count < 2000) throw new Error(`the English menu differs from the Russian in ${count} pixels only`);
  await until('the language kept', 30, async () => {
    const bytes = await readFile('/game/Data/Save/language');
    return bytes && Buffer.from(bytes).toString('latin1').startsWith('en');
  });
  await until('the copy in IndexedDB', 30, () => page.evaluate(() => !Module.sprayrushSyncing && !Module.sprayrushSyncQueued));
  const again = await loadMenu();
  if ((await differing(english, again)) > 200) throw new Error('the game came back in another language');
  const russian = await loadMenu(`${origin}/play/?lang=ru`);
  if ((await differing(menu, russian)) > 200) throw new Error('?lang=ru did not bring the Russian menu back');
  await until('the game saying it speaks Russian', 30, async () => (await spoken()) === 'ru');
});
await step('an English browser\'s first visit: the game itself speaks English, and keeps no choice', async () => {
  const context = await browser.createBrowserContext();
  try {
    const tab = await context.newPage();
    await tab.setViewport({width: 800, height: 636});
    await tab.evaluateOnNewDocument(() => Object.defineProperty(navigator, 'languages', {get: () => ['en-GB', 'en']}));
    await tab.goto(`${origin}/play/`);
    await until('the game saying its language', 120, () => tab.evaluate(() => localStorage.getItem('sprayrush-language')));
    const said = await tab.evaluate(() => [localStorage.getItem('sprayrush-language'), document.documentElement.lang]);
    if (said.join() !== 'en,en') throw new Error(`the game and the page speak ${said}`);
    // The browser's language is asked again next time: only a player's choice is a file.
    await until('the copy in IndexedDB', 30, () => tab.evaluate(() => !Module.sprayrushSyncing && !Module.sprayrushSyncQueued));
    const kept = await tab.evaluate(() => { try { return Module.FS.readFile('/game/Data/Save/language').length; } catch (e) { return 0; } });
    if (kept) throw new Error('the browser\'s language was kept as a choice');
  } finally {
    await context.close();
  }
});
if (problems.length) await fail(problems.join('; '));
await finish(0);
