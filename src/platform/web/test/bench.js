// Figures for the web edition: download size, time to the first screen beside
// a floor page, the bytes of a first visit, a key to its change on screen, and
// what runs while the game waits for a key.
// Usage: taskset -c 0,1 node bench.js [first-screen|first-visit|keys]
// (after cmake --build --preset web; QOLT_SITE names another build)
'use strict';
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const h = require('./harness');

const COLD_LOADS = 11;
const KEYS = 60;
const IDLE_MS = 5000;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}
const ms = (value) => `${value.toFixed(1)} ms`;

function sizes() {
  const rows = [];
  let scripts = 0;
  // The page holds its style and scripts; the program's WebAssembly is beside it.
  for (const name of ['qolt.wasm', 'index.html', 'sw.js', 'manifest.webmanifest']) {
    const data = fs.readFileSync(path.join(h.SITE, name));
    const gzipped = zlib.gzipSync(data, {level: 9}).length;
    if (name === 'qolt.wasm' || name === 'index.html') scripts += gzipped;
    rows.push(`${name.padEnd(20)} ${String(data.length).padStart(7)} B, ${String(gzipped).padStart(6)} B gzipped`);
  }
  rows.push(`the page and the program together: ${(scripts / 1024).toFixed(1)} KB gzipped`);
  return rows;
}

// Watches the page from its first script on: the first frame with something
// on screen, keys and the screen changes they bring, and every timer or
// animation frame the page asks for.
function instrument(page) {
  return page.evaluateOnNewDocument(() => {
    const bench = {firstScreen: null, painted: null, contentful: null, keys: [], timers: 0, frames: 0};
    window.__bench = bench;
    // The browser's own first contentful paint, beside the main thread's view of it.
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries())
        if (entry.name === 'first-contentful-paint') bench.contentful = entry.startTime;
    }).observe({type: 'paint', buffered: true});
    const setTimeoutReal = window.setTimeout;
    const setIntervalReal = window.setInterval;
    const requestFrameReal = window.requestAnimationFrame;
    window.setTimeout = function (...args) { bench.timers++; return setTimeoutReal.apply(this, args); };
    window.setInterval = function (...args) { bench.timers++; return setIntervalReal.apply(this, args); };
    window.requestAnimationFrame = function (...args) { bench.frames++; return requestFrameReal.apply(this, args); };
    window.addEventListener('keydown', (event) => {
      const key = {at: event.timeStamp, changed: null, framed: null};
      bench.keys.push(key);
      // Whether the change is in the page by the time the next frame is drawn.
      requestFrameReal.call(window, () => { key.framed = key.changed !== null; });
    }, true);
    // The whole document from its start: the title comes drawn in the page,
    // which may hold its screen unseen until its script has sized it.
    const firstScreen = () => {
      const screen = document.getElementById('screen');
      if (bench.firstScreen !== null || !screen || screen.textContent.trim() === '' ||
          !screen.checkVisibility({visibilityProperty: true})) return;
      bench.firstScreen = performance.now();
      // The frame that draws it: its paint is done by the first task after
      // its animation frame callbacks, asked for ahead of the page's own.
      requestFrameReal.call(window, () => {
        scheduler.postTask(() => { bench.painted = performance.now(); }, {priority: 'user-blocking'});
      });
    };
    new MutationObserver(() => {
      firstScreen();
      const key = bench.keys[bench.keys.length - 1];
      if (key && key.changed === null) key.changed = performance.now();
    }).observe(document, {childList: true, subtree: true, characterData: true});
    new MutationObserver(firstScreen).observe(document, {attributes: true, subtree: true});
  });
}

// The floor beside the page: a document holding only the title's markup, as
// the built page draws it, and its style; no script, no program.
function floorSite() {
  const page = fs.readFileSync(path.join(h.SITE, 'index.html'), 'utf8');
  const style = (page.match(/<style>[\s\S]*?<\/style>/) || [''])[0];
  const screen = page.match(/<pre id="screen"[\s\S]*?<\/pre>/)[0];
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'qolt-floor-page-'));
  fs.writeFileSync(path.join(dir, 'index.html'),
                   `<!DOCTYPE html>\n<html lang="en"><head><meta charset="utf-8"><title>qolt</title>${style}` +
                   `</head><body>${screen}</body></html>\n`);
  fs.writeFileSync(path.join(dir, 'index.html.gz'), zlib.gzipSync(fs.readFileSync(path.join(dir, 'index.html')), {level: 9}));
  return dir;
}

// Each load in a browser context of its own, with an empty cache, so that no
// earlier load helps; the browser itself is already running, as a visitor's is.
// The page and the floor page take turns. The bytes and requests are what the
// server sent until the title was painted; the service worker's keeping of the
// site, which follows the title, is left out here (see firstVisit).
async function firstScreen(browser, gzip, floor) {
  const figures = {page: {painted: [], contentful: [], inPage: [], sent: null},
                   floor: {painted: [], contentful: [], inPage: [], sent: null}};
  for (let i = 0; i < COLD_LOADS; i++) {
    for (const which of ['page', 'floor']) {
      const {context, page, server, url} = await h.coldPage(browser, instrument, gzip,
                                                            which === 'floor' ? floor : undefined);
      const f = figures[which];
      try {
        await page.goto(url);
        await page.waitForFunction(() => window.__bench.painted !== null && window.__bench.contentful !== null,
                                   {timeout: 10000});
        f.sent = {...server.sent};
        const {firstScreen: shown, painted, contentful} = await page.evaluate(() => window.__bench);
        f.painted.push(painted);
        f.contentful.push(contentful);
        f.inPage.push(shown);
        server.close();
      } finally {
        await context.close();
      }
    }
  }
  const {page: p, floor: q} = figures;
  const ratio = (a, b) => `${(median(a) / median(b)).toFixed(2)}x`;
  return [`first screen, ${gzip ? 'gzip' : 'uncompressed'}, empty cache (${COLD_LOADS} loads each, taking turns ` +
          `with the floor page): the title painted (main thread): median ${ms(median(p.painted))}, ` +
          `fastest ${ms(Math.min(...p.painted))}, slowest ${ms(Math.max(...p.painted))}; ` +
          `first contentful paint: median ${ms(median(p.contentful))} ` +
          `(in the DOM, seen: median ${ms(median(p.inPage))}); ${p.sent.bytes} B in ${p.sent.requests} requests`,
          `  floor page (the title's markup and style alone): painted median ${ms(median(q.painted))}, ` +
          `first contentful paint median ${ms(median(q.contentful))}; ${q.sent.bytes} B in ${q.sent.requests} requests; ` +
          `the page against it: painted ${ratio(p.painted, q.painted)}, first contentful paint ` +
          `${ratio(p.contentful, q.contentful)}`];
}

// A first visit as a visitor makes it, the service worker let in: every byte
// the server sends until the worker has kept the whole site and taken over,
// against each of the worker's files and the worker itself sent once.
async function firstVisit(browser, gzip) {
  const listed = [...fs.readFileSync(path.join(h.SITE, 'sw.js'), 'utf8')
    .match(/const FILES = \[(.*)\];/)[1].matchAll(/'([^']+)'/g)].map((m) => m[1]);
  const once = ['sw.js', ...listed.filter((name) => name !== './')];
  const served = (name) => {
    const file = path.join(h.SITE, name);
    return fs.statSync(gzip && fs.existsSync(file + '.gz') ? file + '.gz' : file).size;
  };
  const eachOnce = [...new Set(once)].reduce((sum, name) => sum + served(name), 0);
  const sent = [];
  for (let i = 0; i < 3; i++) {
    const context = await browser.createBrowserContext();
    try {
      const page = await context.newPage();
      const server = await h.serve({gzip});
      await page.goto(`http://127.0.0.1:${server.address().port}/`);
      await page.evaluate(async () => { await navigator.serviceWorker.ready; });
      // Whatever the browser asks for after that (the manifest, an icon) is counted too.
      await new Promise((resolve) => setTimeout(resolve, 1000));
      sent.push({...server.sent});
      server.close();
    } finally {
      await context.close();
    }
  }
  const bytes = median(sent.map((s) => s.bytes));
  const requests = median(sent.map((s) => s.requests));
  return [`first visit, ${gzip ? 'gzip' : 'uncompressed'}, until the service worker holds the site (median of 3): ` +
          `${bytes} B in ${requests} requests; each file once: ${eachOnce} B in ${new Set(once).size} requests; ` +
          `${(bytes / eachOnce).toFixed(3)}x`];
}

async function servePage(page) {
  // The harness's server, without its page: this page is instrumented first.
  const server = await h.serve();
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  return {close: async () => { await page.close(); server.close(); }};
}

async function keysAndIdle(browser) {
  const page = await browser.newPage();
  await instrument(page);
  const opened = await servePage(page);
  const cdp = await page.target().createCDPSession();
  await cdp.send('Performance.enable');
  const metrics = async () => {
    const {metrics: list} = await cdp.send('Performance.getMetrics');
    return Object.fromEntries(list.map(({name, value}) => [name, value]));
  };
  const rows = [];

  // The title's pauses: one timer each, for its deadline.
  await h.toMenu(page);
  const menuTimers = await page.evaluate(() => window.__bench.timers);
  rows.push(`timers set from the page's start to the menu, through both title pauses: ${menuTimers}`);

  // Waiting for a key: a line being typed (its cursor mark blinks, by CSS), then the board.
  const idle = async (where) => {
    await page.evaluate(() => { window.__bench.timers = 0; window.__bench.frames = 0; });
    const before = await metrics();
    await new Promise((resolve) => setTimeout(resolve, IDLE_MS));
    const after = await metrics();
    const asked = await page.evaluate(() => ({timers: window.__bench.timers, frames: window.__bench.frames}));
    const took = (name) => ms((after[name] - before[name]) * 1000);
    rows.push(`waiting for a key ${where}, ${IDLE_MS / 1000} s: ${asked.timers} timers, ` +
              `${asked.frames} animation frames asked for; ${took('ScriptDuration')} of script, ` +
              `${took('RecalcStyleDuration')} of style, ${took('LayoutDuration')} of layout, ` +
              `${took('TaskDuration')} of tasks in all`);
  };
  await page.keyboard.press('4');
  await h.waitForText(page, 'height = ');
  await idle('while a number is typed');
  for (const number of ['20', '20', '50']) {
    for (const c of number) await page.keyboard.press(c);
    await page.keyboard.press('Enter');
  }
  await h.waitForScreen(page, `(rows) => rows[19].startsWith('     ${'#'.repeat(20)}')`);
  await idle('in play');

  // Keys: moves back and forth along the top row, each to its change on screen.
  await page.evaluate(() => { window.__bench.keys = []; });
  for (let i = 0; i < KEYS; i++) {
    await page.keyboard.press(Math.floor(i / 19) % 2 === 0 ? 'd' : 'a');
    await page.waitForFunction(() => {
      const key = window.__bench.keys[window.__bench.keys.length - 1];
      return key.changed !== null && key.framed !== null;
    }, {timeout: 5000});
  }
  const keys = await page.evaluate(() => window.__bench.keys);
  const latency = keys.map((key) => key.changed - key.at);
  const inFrame = keys.filter((key) => key.framed).length;
  rows.push(`a key to its change on screen (${KEYS} moves): median ${ms(median(latency))}, ` +
            `slowest ${ms(Math.max(...latency))}; before the next frame: ${inFrame} of ${KEYS}`);
  await cdp.detach();
  await opened.close();
  return rows;
}

// `node bench.js first-visit` (or first-screen, keys) runs that part alone.
const only = process.argv[2];
const part = (name) => only === undefined || only === name;

(async () => {
  const launched = await h.launch();
  const lines = only === undefined ? [...sizes()] : [];
  if (!launched.browser) {
    lines.push(`browser figures skipped: ${launched.reason}`);
  } else {
    try {
      if (part('first-screen')) {
        const floor = floorSite();
        try {
          lines.push(...await firstScreen(launched.browser, false, floor));
          lines.push(...await firstScreen(launched.browser, true, floor));
        } finally {
          fs.rmSync(floor, {recursive: true, force: true});
        }
      }
      if (part('first-visit')) {
        lines.push(...await firstVisit(launched.browser, false));
        lines.push(...await firstVisit(launched.browser, true));
      }
      if (part('keys')) lines.push(...await keysAndIdle(launched.browser));
    } finally {
      await launched.close();
    }
  }
  console.log(lines.join('\n'));
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
