// The page on a phone held upright: touch only, the on-screen keys and taps on
// the screen, never a key event. Legibility and overlap measured from the
// page's boxes, axe-core on every screen, and a reload with no network.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const h = require('./harness');
const {withBrowser} = require('./common');

const browser = withBrowser();

const PHONE = {width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 1};
const MIN_CELL_PX = 12;
const RED = 'aa0000';

// Taps the middle of what `selector` names.
async function tap(page, selector) {
  const box = await page.$eval(selector, (el) => {
    const r = el.getBoundingClientRect();
    return {x: r.left + r.width / 2, y: r.top + r.height / 2};
  });
  await page.touchscreen.tap(box.x, box.y);
}

// Taps the middle of screen cell (row, col), both from 1; it has to be in sight.
async function tapCell(page, row, col) {
  const at = await page.evaluate((r, c) => {
    const screen = document.getElementById('screen').getBoundingClientRect();
    const view = document.getElementById('view').getBoundingClientRect();
    const x = screen.left + (c - 0.5) * screen.width / 80;
    const y = screen.top + (r - 0.5) * screen.height / 25;
    return {x, y, seen: x > view.left && x < view.right && y > view.top && y < view.bottom};
  }, row, col);
  assert.ok(at.seen, `cell ${row}, ${col} is out of sight`);
  await page.touchscreen.tap(at.x, at.y);
}

const padKey = (name) => `#pad button[aria-label="${name}"], #pad button:not([aria-label])[data-key="${name}"]`;

async function tapKeys(page, ...names) {
  for (const name of names) await tap(page, padKey(name));
}

// Rules that hold on every screen: nothing past the width, never zoomed out
// nor scrolled sideways, the keys never over the screen's shown part.
async function checkLayout(page, where) {
  const seen = await page.evaluate(() => {
    const box = (el) => {
      const r = el.getBoundingClientRect();
      return {left: r.left, right: r.right, top: r.top, bottom: r.bottom, width: r.width};
    };
    const shown = [...document.querySelectorAll('#pad button, footer button, footer p')]
      .filter((el) => el.getClientRects().length > 0).map((el) => ({name: el.textContent.trim().slice(0, 20), ...box(el)}));
    return {
      width: window.innerWidth, height: window.innerHeight, scale: window.visualViewport.scale,
      scrollWidth: document.documentElement.scrollWidth, scrollX: window.scrollX,
      view: box(document.getElementById('view')), screen: box(document.getElementById('screen')), shown,
    };
  });
  assert.equal(seen.scale, 1, `${where}: zoomed`);
  assert.ok(seen.scrollWidth <= seen.width, `${where}: the page is ${seen.scrollWidth} px wide`);
  assert.equal(seen.scrollX, 0);
  const within = (b) => b.left >= -0.5 && b.right <= seen.width + 0.5 && b.top >= -0.5 && b.bottom <= seen.height + 0.5;
  assert.ok(within(seen.view), `${where}: the screen's box ${JSON.stringify(seen.view)}`);
  for (const control of seen.shown) {
    assert.ok(within(control), `${where}: ${control.name} reaches out of the window`);
    const apart = control.right <= seen.view.left || control.left >= seen.view.right ||
                  control.bottom <= seen.view.top || control.top >= seen.view.bottom;
    assert.ok(apart, `${where}: ${control.name} lies over the screen`);
  }
  return {cellWidth: seen.screen.width / 80};
}

// The menu's red and magenta lines on black are the game's own colours, kept
// though they fall short of the contrast axe asks for; nothing else may.
async function axe(page, where, {menuColours = false} = {}) {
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

async function waitSaid(page, pattern) {
  await page.waitForFunction((source) => new RegExp(source).test(document.getElementById('say').textContent),
                             {timeout: 5000, polling: 'mutation'}, pattern.source);
}

async function titleToMenu(page) {
  await h.waitForText(page, 'by orlenk');
  await checkLayout(page, 'the title');
  await axe(page, 'the title');
  await tapCell(page, 12, 40);
  await page.waitForSelector('#screen .k', {timeout: 5000});
  await tapCell(page, 12, 40);
  await h.waitForText(page, 'Select your difficulty level');
  await waitSaid(page, /Select your difficulty level\. 1: Newbie: 10x10\./);
}

// Waits for the red cursor to stand on board cell (x, y), read from the colours
// of the screen's runs of text, and checks its colour on screen.
async function cursorAt(page, x, y) {
  const find = (row) => {
    let col = 1;
    const red = [];
    for (const run of document.getElementById('screen').children[row - 1].children) {
      if (run.classList.contains('f4')) red.push(col);
      col += run.textContent.length;
    }
    return red;
  };
  try {
    await page.waitForFunction(`(${find})(${y}).join() === '${x + 5}'`, {polling: 'mutation', timeout: 5000});
  } catch (error) {
    throw new Error(`the cursor never reached ${x}, ${y}:\n${(await h.screenText(page)).join('\n')}`);
  }
  const [cell] = await h.cellColours(page, [[y, x + 5]]);
  assert.equal(cell.colour, RED);
}

const board = (rows, width, height) =>
  Array.from({length: height}, (_, y) => rows[y].slice(5, 5 + width));

// Opens covered cells until a mine goes off, or flags the last covered one when
// only mines are left: either way the game ends.
async function playToTheEnd(page, width, height, mines) {
  for (let moves = 0; moves < width * height; moves++) {
    const rows = await h.screenText(page);
    if (rows.some((row) => row.includes('@')) || rows.some((row) => row.startsWith('you win'))) return rows;
    const covered = [];
    board(rows, width, height).forEach((line, y) => [...line].forEach((c, x) => {
      if (c === '#') covered.push([x + 1, y + 1]);
    }));
    const [x, y] = covered[0];
    await tapCell(page, y, x + 5);
    await cursorAt(page, x, y);
    if (covered.length === mines) {
      await tapKeys(page, 'Flag (Enter)');
      await h.waitForScreen(page, `(rows) => rows[${y - 1}][${x + 4}] === '*' || rows.some((r) => r.startsWith('you win'))`);
    } else {
      await tapKeys(page, 'Open (Space)');
      await h.waitForScreen(page, `(rows) => rows[${y - 1}][${x + 4}] !== '#'`);
    }
  }
  return h.screenText(page);
}

async function toEnd(page) {
  const rows = await h.screenText(page);
  const won = rows.some((row) => row.startsWith('you win'));
  await waitSaid(page, won ? /you win/ : /the game is lost/);
  await axe(page, won ? 'the win' : 'the loss');
  await tapCell(page, 1, 6);
  await h.gameOverShown(page);
  await waitSaid(page, /The game is over/);
  await axe(page, 'the end of a run');
  await tap(page, '#again');
  await page.waitForSelector('#status[hidden]', {timeout: 5000});
}

test('on a phone, by touch: every preset legible, one played to its end, then a custom one', {timeout: 180000}, async (t) => {
  const opened = await browser.open(t, {viewport: PHONE});
  if (!opened) return;
  const {page, errors} = opened;
  await page.evaluate(() => window.addEventListener('keydown', () => { window.__keyEvents = true; }, true));

  for (const [choice, size] of [[1, 10], [2, 15], [3, 20]]) {
    await titleToMenu(page);
    await checkLayout(page, 'the menu');
    await axe(page, 'the menu', {menuColours: true});
    // A tap on a menu line chooses it.
    await tapCell(page, choice + 1, 30);
    await h.waitForScreen(page, `(rows) => rows[${size - 1}].startsWith('     ${'#'.repeat(size)} ')`);
    await waitSaid(page, new RegExp(`board of ${size} by ${size}`));
    const {cellWidth} = await checkLayout(page, `the ${size} x ${size} board`);
    assert.ok(cellWidth >= MIN_CELL_PX, `cells of the ${size} x ${size} board are ${cellWidth} px wide`);
    await axe(page, `the ${size} x ${size} board`);
    if (size !== 10) {
      await tapKeys(page, 'Escape');
      await h.gameOverShown(page);
      await tap(page, '#again');
      await page.waitForSelector('#status[hidden]', {timeout: 5000});
      continue;
    }
    // The moves, a flag and its count said, the flag taken away.
    await tapKeys(page, 'Right (d)', 'Down (s)', 'Down (s)');
    await cursorAt(page, 2, 3);
    await tapKeys(page, 'Flag (Enter)');
    await h.waitForScreen(page, `(rows) => rows[2][6] === '*'`);
    await waitSaid(page, /^1 flag$/);
    await tapKeys(page, 'Flag (Enter)');
    await h.waitForScreen(page, `(rows) => rows[2][6] === '#'`);
    await waitSaid(page, /^0 flags$/);
    await tapKeys(page, 'Up (w)', 'Left (a)');
    await cursorAt(page, 1, 2);
    await playToTheEnd(page, size, size, 25);
    await toEnd(page);
  }

  // A custom board of 3 x 3 with one mine, each question answered on the keys.
  await titleToMenu(page);
  await tapKeys(page, '4');
  await h.waitForText(page, 'height = ');
  await waitSaid(page, /^height =$/);
  await tapKeys(page, '7', 'Backspace', '3', 'Enter');
  await waitSaid(page, /^width =$/);
  await tapKeys(page, '3', 'Enter');
  await waitSaid(page, /^number of bombs =$/);
  await tapKeys(page, '1', 'Enter');
  await h.waitForScreen(page, `(rows) => rows[2].startsWith('     ### ')`);
  await checkLayout(page, 'the custom board');
  const end = await playToTheEnd(page, 3, 3, 1);
  assert.ok(end.some((row) => row.includes('@') || row.startsWith('you win')), end.join('\n'));
  await toEnd(page);

  assert.equal(await page.evaluate(() => window.__keyEvents), undefined, 'no key event was sent');
  // Five runs, one program: a new game does not load the module again.
  assert.equal(await page.evaluate(() => performance.getEntriesByType('resource')
    .filter((entry) => entry.name.endsWith('/qolt.wasm')).length), 1);
  assert.equal(await page.evaluate(() => document.activeElement.matches('input, textarea, [contenteditable]')), false);
  assert.deepEqual(errors, []);
});

test('on a phone, the page kept from the first visit loads and plays with no network', {timeout: 60000}, async (t) => {
  const opened = await browser.open(t, {viewport: PHONE});
  if (!opened) return;
  const {page, errors, server} = opened;
  await h.waitForText(page, 'by orlenk');
  await page.evaluate(async () => { await navigator.serviceWorker.ready; });
  const manifest = await page.evaluate(async () => {
    const link = document.querySelector('link[rel="manifest"]');
    return (await fetch(link.href)).json();
  });
  assert.equal(manifest.display, 'standalone');
  assert.ok(manifest.icons.some((icon) => icon.purpose === 'maskable' && icon.sizes === '512x512'));

  server.closeAllConnections();
  await new Promise((resolve) => server.close(resolve));
  await page.setOfflineMode(true);
  await page.reload();
  await titleToMenu(page);
  await tapKeys(page, '1');
  await h.waitForScreen(page, `(rows) => rows[9].startsWith('     ##########')`);
  await tapCell(page, 5, 10);
  await cursorAt(page, 5, 5);
  await tapKeys(page, 'Open (Space)');
  await h.waitForScreen(page, `(rows) => rows[4][9] !== '#'`);
  assert.deepEqual(errors.filter((e) => !/ERR_INTERNET_DISCONNECTED|Failed to load resource/.test(e)), []);
});

test('a phone on its side and a touch screen at desktop size show the whole screen, the keys beside or below it', async (t) => {
  for (const viewport of [{width: 844, height: 390, isMobile: true, hasTouch: true},
                          {width: 1280, height: 800, hasTouch: true}]) {
    await t.test(`${viewport.width} x ${viewport.height}`, async (st) => {
      const opened = await browser.open(st, {viewport});
      if (!opened) return;
      const {page} = opened;
      await h.waitForText(page, 'by orlenk');
      await checkLayout(page, `${viewport.width} x ${viewport.height}`);
      const [view, screen] = await page.evaluate(() => ['view', 'screen'].map((id) => {
        const r = document.getElementById(id).getBoundingClientRect();
        return {left: r.left, top: r.top, width: r.width, height: r.height};
      }));
      for (const side of ['left', 'top', 'width', 'height'])
        assert.ok(Math.abs(view[side] - screen[side]) < 0.5, `all 80 x 25 cells in sight: ${JSON.stringify([view, screen])}`);
      assert.equal(await page.$eval('#pad', (el) => getComputedStyle(el).display), 'grid', 'the keys show');
    });
  }
});

test('a new build names a new cache, filled beside the old one while an old page is open, then the only one', {timeout: 60000}, async (t) => {
  const fs = require('node:fs');
  const os = require('node:os');
  const path = require('node:path');
  const {execFileSync} = require('node:child_process');
  if (!browser.browser) return t.skip(browser.reason);
  // The same site, then a build of it with one byte of the page changed, its
  // worker written again by the build's own script.
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'qolt-builds-'));
  t.after(() => fs.rmSync(dir, {recursive: true, force: true}));
  const [first, second] = ['first', 'second'].map((name) => {
    const site = path.join(dir, name);
    fs.cpSync(h.SITE, site, {recursive: true});
    return site;
  });
  fs.appendFileSync(path.join(second, 'index.html'), '\n');
  const files = [...fs.readFileSync(path.join(first, 'sw.js'), 'utf8').match(/const FILES = \[(.*)\];/)[1]
    .matchAll(/'([^']+)'/g)].map((m) => m[1]).filter((name) => name !== './');
  const web = path.resolve(__dirname, '..');
  execFileSync('cmake', [`-DSITE=${second}`, `-DFILES=${files.join(';')}`, `-DIN=${path.join(web, 'sw.js.in')}`,
                         `-DOUT=${path.join(second, 'sw.js')}`, '-P', path.join(web, 'site_version.cmake')]);
  const cacheOf = (site) => fs.readFileSync(path.join(site, 'sw.js'), 'utf8').match(/const CACHE = '([^']+)'/)[1];
  assert.notEqual(cacheOf(first), cacheOf(second));

  const context = await browser.browser.createBrowserContext();
  t.after(() => context.close());
  let server = await h.serve({site: first});
  const port = server.address().port;
  const page = await context.newPage();
  await page.goto(`http://127.0.0.1:${port}/`);
  await page.evaluate(async () => { await navigator.serviceWorker.ready; });
  assert.deepEqual(await page.evaluate(() => caches.keys()), [cacheOf(first)]);
  await page.close();
  server.closeAllConnections();
  await new Promise((resolve) => server.close(resolve));

  server = await h.serve({site: second, port});
  t.after(() => server.close());
  const next = await context.newPage();
  await next.goto(`http://127.0.0.1:${port}/`);
  await h.waitForText(next, 'by orlenk');
  // The old worker still serves this page; the new one installs and waits.
  await next.evaluate(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    const worker = registration.waiting || registration.installing ||
                   await new Promise((resolve) => registration.addEventListener('updatefound', () => resolve(registration.installing)));
    if (worker.state !== 'installed') {
      await new Promise((resolve) => worker.addEventListener('statechange', () => worker.state === 'installed' && resolve()));
    }
  });
  assert.deepEqual((await next.evaluate(() => caches.keys())).sort(), [cacheOf(first), cacheOf(second)].sort());
  const workers = await Promise.all(context.targets().filter((target) => target.type() === 'service_worker')
    .map((target) => target.worker()));
  const names = await Promise.all(workers.map((worker) => worker.evaluate(() => CACHE)));
  const newer = workers[names.indexOf(cacheOf(second))];
  assert.ok(newer, `the workers hold ${names}`);
  // Once no page of the old build is open, the new worker takes over and drops the old cache.
  await next.close();
  const left = await newer.evaluate(async () => {
    const me = self.serviceWorker;
    if (me.state !== 'activated') {
      await new Promise((resolve) => me.addEventListener('statechange', () => me.state === 'activated' && resolve()));
    }
    return caches.keys();
  });
  assert.deepEqual(left, [cacheOf(second)]);
});
