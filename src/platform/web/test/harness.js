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
// the cell that is lit. Read from one screenshot of the page.
async function cellColours(page, cells) {
  const box = await screenBox(page);
  const {decodePng} = require('./png');
  const image = decodePng(await page.screenshot({type: 'png'}));
  const cellWidth = box.width / 80;
  const cellHeight = box.height / 25;
  return cells.map(([row, col]) => {
    const counts = new Map();
    let lit = 0;
    let all = 0;
    // A pixel in from each edge, so that antialiasing of the neighbours stays out.
    for (let y = Math.ceil(box.top + (row - 1) * cellHeight) + 1; y < box.top + row * cellHeight - 1; y++) {
      for (let x = Math.ceil(box.left + (col - 1) * cellWidth) + 1; x < box.left + col * cellWidth - 1; x++) {
        const at = (y * image.width + x) * 4;
        const rgb = [0, 1, 2].map((i) => image.data[at + i].toString(16).padStart(2, '0')).join('');
        all++;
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
    return {colour, lit: lit / all};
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

module.exports = {launch, serve, openPage, screenText, waitForScreen, waitForText, cellColours, screenBox,
                  keys, toMenu, gameOverShown, newRun, coldPage, SITE};
