// Figures for the web edition: download size, time to the first screen, a
// key to its change on screen, and what runs while the game waits for a key.
// Usage: taskset -c 0,1 node bench.js  (after cmake --build --preset web; QOLT_SITE names another build)
'use strict';
const fs = require('node:fs');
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
    const bench = {firstScreen: null, painted: null, keys: [], timers: 0, frames: 0};
    window.__bench = bench;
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

// Each load in a browser context of its own, with an empty cache, so that no
// earlier load helps; the browser itself is already running, as a visitor's is.
// The bytes and requests are what the server sent until the title was painted;
// the service worker's first fetch of the whole site, which follows the title,
// is left out.
async function firstScreen(browser, gzip) {
  const times = [];
  const inPage = [];
  let sent = null;
  for (let i = 0; i < COLD_LOADS; i++) {
    const {context, page, server, url} = await h.coldPage(browser, instrument, gzip);
    try {
      await page.goto(url);
      await page.waitForFunction(() => window.__bench.painted !== null, {timeout: 10000});
      sent = {...server.sent};
      const {firstScreen: shown, painted} = await page.evaluate(() => window.__bench);
      times.push(painted);
      inPage.push(shown);
      server.close();
    } finally {
      await context.close();
    }
  }
  return [`first screen, ${gzip ? 'gzip' : 'uncompressed'}, empty cache (${COLD_LOADS} loads): ` +
          `the title painted: median ${ms(median(times))}, fastest ${ms(Math.min(...times))}, ` +
          `slowest ${ms(Math.max(...times))} (in the DOM, seen: median ${ms(median(inPage))}); ` +
          `${sent.bytes} B in ${sent.requests} requests`];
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

(async () => {
  const launched = await h.launch();
  const lines = [...sizes()];
  if (!launched.browser) {
    lines.push(`browser figures skipped: ${launched.reason}`);
  } else {
    try {
      lines.push(...await firstScreen(launched.browser, false));
      lines.push(...await firstScreen(launched.browser, true));
      lines.push(...await keysAndIdle(launched.browser));
    } finally {
      await launched.close();
    }
  }
  console.log(lines.join('\n'));
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
