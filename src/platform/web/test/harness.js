// Serves the built page on 127.0.0.1 and drives it in Debian's chromium.
'use strict';
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');

const SITE = path.resolve(process.env.QOLT_SITE || path.join(__dirname, '../../../../build-web/site'));
const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
};

// Serves the site as a static server would; with `gzip`, the build's .gz
// file of a name to a browser that takes gzip; `late`, ms to hold back the files
// that match `lateFiles` (a slow link). Counts what it sends.
function serve({gzip = false, site = SITE, port = 0, late = 0, lateFiles = /^\/qolt\.(js|wasm)$/} = {}) {
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    if (late && lateFiles.test(name)) {
      setTimeout(() => send(req, res, name), late);
      return;
    }
    send(req, res, name);
  });
  function send(req, res, name) {
    const file = path.join(site, name === '/' ? 'index.html' : name);
    if (!file.startsWith(site + path.sep)) {
      res.writeHead(403).end();
      return;
    }
    const zipped = gzip && /\bgzip\b/.test(req.headers['accept-encoding'] || '') && fs.existsSync(file + '.gz');
    fs.readFile(zipped ? file + '.gz' : file, (error, data) => {
      if (error) {
        res.writeHead(404).end();
        return;
      }
      const headers = {'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream'};
      if (zipped) headers['Content-Encoding'] = 'gzip';
      server.sent.requests++;
      server.sent.bytes += data.length;
      res.writeHead(200, headers);
      res.end(data);
    });
  }
  server.sent = {requests: 0, bytes: 0};
  return new Promise((resolve) => {
    server.listen(port, '127.0.0.1', () => resolve(server));
  });
}

function findChromium() {
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(dir, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch {
        // not here
      }
    }
  }
  return null;
}

// A browser, or the reason there is none (the caller reports the test skipped);
// `viewport`, the size of the pages it opens unless they set their own.
async function launch({viewport} = {}) {
  const executablePath = findChromium();
  if (!executablePath) return {reason: 'no chromium on PATH'};
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'qolt-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync',
                `--user-data-dir=${userDataDir}`, '--window-size=1280,800'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  try {
    const browser = await puppeteer.launch({executablePath, args, headless: true, timeout: 30000,
                                            ...(viewport && {defaultViewport: viewport})});
    const close = async () => {
      try {
        await browser.close();
      } finally {
        fs.rmSync(userDataDir, {recursive: true, force: true});
      }
    };
    return {browser, close};
  } catch (error) {
    fs.rmSync(userDataDir, {recursive: true, force: true});
    return {reason: `chromium did not start: ${error.message.split('\n')[0]}`};
  }
}

// The page's clock fixed at `time` (ms since the epoch, local time of day
// giving the seed); the monotonic clock that pauses use is left alone.
function fixClock(page, time) {
  return page.evaluateOnNewDocument((fixed) => {
    const RealDate = Date;
    const now = () => (window.__qoltFixedTime ?? fixed);
    class FixedDate extends RealDate {
      constructor(...args) {
        if (args.length === 0) super(now());
        else super(...args);
      }
      static now() { return now(); }
    }
    window.Date = FixedDate;
  }, time);
}

// The page's monotonic clock stopped where the page begins: its pauses then
// end only at a key, whatever the machine's load.
function stopMonotonicClock(page) {
  return page.evaluateOnNewDocument(() => {
    const stopped = performance.now();
    performance.now = () => stopped;
  });
}

async function openPage(browser, {time, viewport, stopClock, init, late} = {}) {
  const page = await browser.newPage();
  await page.setViewport(viewport || {width: 1280, height: 800});
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
  });
  if (time !== undefined) await fixClock(page, time);
  if (stopClock) await stopMonotonicClock(page);
  if (init) await page.evaluateOnNewDocument(init);
  const server = await serve({late});
  const url = `http://127.0.0.1:${server.address().port}/`;
  await page.goto(url);
  return {page, errors, url, server, close: async () => { await page.close(); server.close(); }};
}

async function screenText(page) {
  return page.$eval('#screen', (el) => el.textContent.split('\n'));
}

// Waits for the screen's text to pass `test` (run in the page on the rows),
// checked at every change of the screen.
async function waitForScreen(page, test, timeout = 5000) {
  try {
    await page.waitForFunction(`(${test})(document.getElementById('screen').textContent.split('\\n'))`,
                               {polling: 'mutation', timeout});
  } catch (error) {
    const rows = await screenText(page);
    throw new Error(`screen never matched ${test}:\n${rows.join('\n')}`);
  }
}

async function waitForText(page, text, timeout) {
  return waitForScreen(page, `(rows) => rows.join('\\n').includes(${JSON.stringify(text)})`, timeout);
}

// The box of the screen element, in page pixels.
async function screenBox(page) {
  return page.$eval('#screen', (el) => {
    const r = el.getBoundingClientRect();
    return {left: r.left, top: r.top, width: r.width, height: r.height};
  });
}

// For each screen cell [row, col] (counted from 1), the colour most of its
// lit pixels have, as 'rrggbb', or '000000' when none is lit; and the share of
// the cell that is lit. Read from one shot of the part of the page that holds
// the cells, which have to be in sight.
async function cellColours(page, cells) {
  const box = await screenBox(page);
  const {decodePng} = require('./png');
  const cellWidth = box.width / 80;
  const cellHeight = box.height / 25;
  const edges = (row, col) => ({top: box.top + (row - 1) * cellHeight, bottom: box.top + row * cellHeight,
                                left: box.left + (col - 1) * cellWidth, right: box.left + col * cellWidth});
  const all = cells.map(([row, col]) => edges(row, col));
  const clip = {x: Math.floor(Math.min(...all.map((e) => e.left))), y: Math.floor(Math.min(...all.map((e) => e.top)))};
  clip.width = Math.ceil(Math.max(...all.map((e) => e.right))) - clip.x;
  clip.height = Math.ceil(Math.max(...all.map((e) => e.bottom))) - clip.y;
  const image = decodePng(await page.screenshot({type: 'png', clip}));
  // The shot's pixels are the device's: as many to a page pixel as its pixel ratio.
  const scale = image.width / clip.width;
  return all.map((cell) => {
    const counts = new Map();
    let lit = 0;
    let seen = 0;
    // A pixel in from each edge, so that antialiasing of the neighbours stays out.
    for (let y = Math.ceil(scale * (cell.top - clip.y)) + 1; y < scale * (cell.bottom - clip.y) - 1; y++) {
      for (let x = Math.ceil(scale * (cell.left - clip.x)) + 1; x < scale * (cell.right - clip.x) - 1; x++) {
        const at = (y * image.width + x) * 4;
        const rgb = [0, 1, 2].map((i) => image.data[at + i].toString(16).padStart(2, '0')).join('');
        seen++;
        if (rgb === '000000') continue;
        lit++;
        counts.set(rgb, (counts.get(rgb) || 0) + 1);
      }
    }
    let colour = '000000';
    let most = 0;
    for (const [rgb, count] of counts) {
      if (count > most) {
        most = count;
        colour = rgb;
      }
    }
    return {colour, lit: lit / seen};
  });
}

// Presses each key in turn through the page's real keyboard.
async function keys(page, ...names) {
  for (const name of names) await page.keyboard.press(name);
}

// From a fresh page to the difficulty menu: a key cuts each title showing.
async function toMenu(page) {
  await waitForText(page, 'by orlenk');
  await page.keyboard.press('x');
  await page.waitForSelector('#screen .k', {timeout: 5000});
  await page.keyboard.press('x');
  await waitForText(page, 'Select your difficulty level');
}

async function gameOverShown(page, timeout = 5000) {
  await page.waitForSelector('#status:not([hidden])', {timeout});
}

// A page in a context of its own (an empty cache), watched by `instrument` from its
// first script, and a server for it: as a first visit, but with no service worker, which
// would keep the site for the next load.
async function coldPage(browser, instrument, gzip, site = SITE) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await instrument(page);
  await page.evaluateOnNewDocument(() => {
    if (navigator.serviceWorker) navigator.serviceWorker.register = () => new Promise(() => {});
  });
  const server = await serve({gzip, site});
  return {context, page, server, url: `http://127.0.0.1:${server.address().port}/`};
}

async function newRun(page) {
  await page.click('#again');
  await page.waitForSelector('#status[hidden]', {timeout: 5000});
}

// Waits for the live region to say something that matches `pattern`.
async function waitSaid(page, pattern) {
  try {
    await page.waitForFunction((source, flags) => new RegExp(source, flags).test(document.getElementById('say').textContent),
                               {timeout: 5000, polling: 'mutation'}, pattern.source, pattern.flags);
  } catch (error) {
    const said = await page.$eval('#say', (el) => el.textContent);
    throw new Error(`never said ${pattern}; the last words: ${JSON.stringify(said)}`);
  }
}

// axe-core over the whole page. The menu's red and magenta lines on black are the
// game's own colours, kept though they fall short of the contrast axe asks for;
// nothing else may.
async function axe(page, where, {menuColours = false} = {}) {
  const assert = require('node:assert/strict');
  if (!(await page.evaluate(() => typeof window.axe === 'object')))
    await page.addScriptTag({path: require.resolve('axe-core')});
  const violations = await page.evaluate(async (menu) => {
    const result = await window.axe.run(document, {resultTypes: ['violations']});
    const kept = (v, n) => menu && v.id === 'color-contrast' &&
                           n.target.length === 1 && /^\.f[45]$/.test(n.target[0]);
    return result.violations.flatMap((v) => v.nodes.filter((n) => !kept(v, n)).map((n) => `${v.id}: ${n.target.join(' ')}`));
  }, menuColours);
  assert.deepEqual(violations, [], `axe on ${where}`);
}

// Taps the middle of what `selector` names.
async function tap(page, selector) {
  const box = await page.$eval(selector, (el) => {
    const r = el.getBoundingClientRect();
    return {x: r.left + r.width / 2, y: r.top + r.height / 2};
  });
  await page.touchscreen.tap(box.x, box.y);
}

// The middle of screen cell (row, col), both from 1, in page pixels, and whether
// it is in sight (inside the shown part of the screen).
async function cellPoint(page, row, col) {
  return page.evaluate((r, c) => {
    const screen = document.getElementById('screen').getBoundingClientRect();
    const view = document.getElementById('view').getBoundingClientRect();
    const x = screen.left + (c - 0.5) * screen.width / 80;
    const y = screen.top + (r - 0.5) * screen.height / 25;
    return {x, y, seen: x > view.left && x < view.right && y > view.top && y < view.bottom};
  }, row, col);
}

// Taps the middle of screen cell (row, col); it has to be in sight.
async function tapCell(page, row, col) {
  const assert = require('node:assert/strict');
  const at = await cellPoint(page, row, col);
  assert.ok(at.seen, `cell ${row}, ${col} is out of sight`);
  await page.touchscreen.tap(at.x, at.y);
}

// An on-screen key by its name: its label for screen readers, or its key.
const padKey = (name) => `#pad button[aria-label="${name}"], #pad button:not([aria-label])[data-key="${name}"]`;

async function tapKeys(page, ...names) {
  for (const name of names) await tap(page, padKey(name));
}

module.exports = {launch, serve, openPage, screenText, waitForScreen, waitForText, cellColours, screenBox,
                  keys, toMenu, gameOverShown, newRun, coldPage, waitSaid, axe, tap, cellPoint, tapCell, padKey,
                  tapKeys, SITE};
