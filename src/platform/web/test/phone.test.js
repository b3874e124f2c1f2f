// The page on a phone, upright and on its side: touch only, the on-screen keys
// and taps on the screen, never a key event. Legibility, overlap and the size of
// every control measured from the page's boxes; the ending in words in sight,
// Escape that asks for a second tap, a board too large for the screen that
// follows the cursor; axe-core on every screen, and a reload with no network.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const h = require('./harness');
const {withBrowser} = require('./common');

const browser = withBrowser();

const PHONE = {width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 1};
// Phones as they are: three device pixels to a CSS pixel, upright and on their side.
const UPRIGHT = {width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 3};
const SIDEWAYS = {width: 844, height: 390, isMobile: true, hasTouch: true, deviceScaleFactor: 3};
const MIN_CELL_PX = 12;
// A thumb's target, as the phones' own guidelines ask.
const MIN_TARGET_PX = 44;
const RED = 'aa0000';
// Noon on a fixed day: one layout for each board, the same in every run.
const NOON = new Date(2026, 0, 1, 12, 0, 0).getTime();

const {tap, tapCell, tapKeys, axe, waitSaid} = h;

// Rules that hold on every screen: nothing past the width, never zoomed out
// nor scrolled sideways, the keys never over the screen's shown part, and every
// button in sight a thumb's target.
async function checkLayout(page, where) {
  const seen = await page.evaluate(() => {
    const box = (el) => {
      const r = el.getBoundingClientRect();
      return {left: r.left, right: r.right, top: r.top, bottom: r.bottom, width: r.width, height: r.height};
    };
    const shown = [...document.querySelectorAll('#pad button, footer button, footer p')]
      .filter((el) => el.getClientRects().length > 0)
      .map((el) => ({name: el.textContent.trim().slice(0, 20), button: el.matches('button'), ...box(el)}));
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
    if (control.button) {
      assert.ok(control.width >= MIN_TARGET_PX && control.height >= MIN_TARGET_PX,
                `${where}: the button ${control.name} is ${control.width} x ${control.height} px`);
    }
  }
  assert.ok(seen.shown.some((control) => control.button), `${where}: no button in sight`);
  return {cellWidth: seen.screen.width / 80, view: seen.view, screen: seen.screen};
}

// Waits for the page's text in sight (a paragraph below or beside the screen,
// inside the window) to match `pattern`.
async function saysInSight(page, pattern) {
  try {
    await page.waitForFunction((source) => [...document.querySelectorAll('footer p')].some((p) => {
      const r = p.getBoundingClientRect();
      return p.checkVisibility() && r.top >= 0 && r.bottom <= window.innerHeight &&
             new RegExp(source).test(p.innerText);
    }), {polling: 'mutation', timeout: 5000}, pattern.source);
  } catch (error) {
    throw new Error(`the page's text in sight never matched ${pattern}: ${await page.$eval('footer', (el) => el.innerText)}`);
  }
}

// From the title to the menu by taps; with `checked`, the title's layout and axe checked on the way.
async function titleToMenu(page, checked = true) {
  await h.waitForText(page, 'by orlenk');
  if (checked) {
    await checkLayout(page, 'the title');
    await axe(page, 'the title');
  }
  await tapCell(page, 12, 40);
  await page.waitForSelector('#screen .k', {timeout: 5000});
  // Elsewhere: a second tap on the same cell so soon after would be the first one's double tap.
  await tapCell(page, 14, 30);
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
  await waitSaid(page, won ? /You win/ : /the game is lost/);
  await axe(page, won ? 'the win' : 'the loss');
  await tapCell(page, 1, 6);
  await h.gameOverShown(page);
  await waitSaid(page, won ? /^You won the game\. Tap New game/ : /^You lost the game\. Tap New game/);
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
      await tapKeys(page, 'Escape', 'Escape');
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

// Whether every cell of screen rows `rows` and columns `cols` (from 1, inclusive) lies
// whole inside the part of the screen in sight.
async function cellsInSight(page, [top, bottom], [left, right]) {
  return page.evaluate((t, b, l, r) => {
    const screen = document.getElementById('screen').getBoundingClientRect();
    const view = document.getElementById('view').getBoundingClientRect();
    const w = screen.width / 80;
    const hgt = screen.height / 25;
    return screen.left + (l - 1) * w >= view.left - 0.5 && screen.left + r * w <= view.right + 0.5 &&
           screen.top + (t - 1) * hgt >= view.top - 0.5 && screen.top + b * hgt <= view.bottom + 0.5;
  }, top, bottom, left, right);
}

// From the title to a custom board of `height` x `width` with `bombs` mines, by taps alone.
async function customBoard(page, height, width, bombs, checked = true) {
  await titleToMenu(page, checked);
  await tapKeys(page, '4');
  await waitSaid(page, /^height =$/);
  for (const number of [height, width, bombs]) await tapKeys(page, ...String(number), 'Enter');
  await h.waitForScreen(page, `(rows) => rows[${height - 1}].startsWith('     ${'#'.repeat(width)}')`);
  await waitSaid(page, new RegExp(`board of ${width} by ${height}`));
}

// A tap on the game's box beside the part of the screen in sight: above it, or
// else to its left.
async function tapBeside(page) {
  const at = await page.evaluate(() => {
    const game = document.getElementById('game').getBoundingClientRect();
    const view = document.getElementById('view').getBoundingClientRect();
    if (view.top - game.top >= 12) return {x: view.left + view.width / 2, y: (game.top + view.top) / 2};
    return {x: (game.left + view.left) / 2, y: view.top + view.height / 2};
  });
  await page.touchscreen.tap(at.x, at.y);
}

test('a phone on its side, and a touch screen at desktop size: each preset board whole in sight in legible cells, the keys beside or below it, help for taps', async (t) => {
  // On its side the 20 x 20 board is taller than the window in legible cells: it follows the cursor.
  for (const [viewport, presets] of [[SIDEWAYS, [[1, 10, true], [2, 15, true], [3, 20, false]]],
                                     [{width: 1280, height: 800, hasTouch: true}, [[3, 20, true]]]]) {
    await t.test(`${viewport.width} x ${viewport.height}`, async (st) => {
      const opened = await browser.open(st, {viewport});
      if (!opened) return;
      const {page, errors} = opened;
      await h.waitForText(page, 'by orlenk');
      assert.equal(await page.$eval('#pad', (el) => getComputedStyle(el).display), 'grid', 'the keys show');
      const help = await page.$eval('#help', (el) => el.innerText);
      assert.match(help, /^Tap a cell to move the cursor there; Flag and Open act on the cursor's cell\..*tap a line or 1 to 4.*digits, then Enter\. Tap Escape twice to leave\.$/s);
      assert.doesNotMatch(help, /w, a, s and d|Space/);
      for (const [choice, size, whole] of presets) {
        await titleToMenu(page, choice === presets[0][0]);
        await tapCell(page, choice + 1, 30);
        await h.waitForScreen(page, `(rows) => rows[${size - 1}].startsWith('     ${'#'.repeat(size)} ')`);
        const {cellWidth} = await checkLayout(page, `the ${size} x ${size} board`);
        assert.ok(cellWidth >= MIN_CELL_PX, `cells of the ${size} x ${size} board are ${cellWidth} px wide`);
        if (whole) {
          assert.ok(await cellsInSight(page, [1, size], [6, 5 + size]), `the ${size} x ${size} board whole in sight`);
        } else {
          assert.equal(await cellsInSight(page, [size, size], [6, 6]), false, 'the bottom row in sight');
          await tapKeys(page, ...Array(size - 1).fill('Down (s)'));
          await cursorAt(page, 1, size);
          assert.ok(await cellsInSight(page, [size, size], [6, 6]), 'the cursor on the bottom row in sight');
        }
        if (size !== 20) await axe(page, `the ${size} x ${size} board`);
        await tapKeys(page, 'Escape', 'Escape');
        await h.gameOverShown(page);
        await tap(page, '#again');
        await page.waitForSelector('#status[hidden]', {timeout: 5000});
      }
      assert.deepEqual(errors, []);
    });
  }
});

// A game won or lost: the words in sight while it waits for its last key, then a
// tap beside the board that ends it, and the words once it is over; the layout
// and axe checked in both.
async function endsInWords(page, how, waiting, over) {
  await saysInSight(page, waiting);
  await checkLayout(page, `the ${how}`);
  await axe(page, `the ${how}`);
  await tapBeside(page);
  await h.gameOverShown(page);
  await saysInSight(page, over);
  await checkLayout(page, `after the ${how}`);
  await axe(page, `after the ${how}`);
}

test('on a phone, upright and on its side, a loss and a win are said in words in sight with what a tap does next, and a tap beside the board ends the game', async (t) => {
  for (const viewport of [UPRIGHT, SIDEWAYS]) {
    await t.test(`${viewport.width} x ${viewport.height}`, async (st) => {
      const opened = await browser.open(st, {viewport, time: NOON});
      if (!opened) return;
      const {page, errors} = opened;
      // A 3 x 3 board with one mine: opened until it goes off.
      await customBoard(page, 3, 3, 1);
      let rows = await h.screenText(page);
      while (!rows.some((row) => row.includes('@'))) {
        const y = rows.findIndex((row, i) => i < 3 && row.slice(5, 8).includes('#'));
        const x = rows[y].slice(5, 8).indexOf('#');
        await tapCell(page, y + 1, x + 6);
        await cursorAt(page, x + 1, y + 1);
        await tapKeys(page, 'Open (Space)');
        await h.waitForScreen(page, `(rows) => rows[${y}][${x + 5}] !== '#'`);
        rows = await h.screenText(page);
      }
      const mineY = rows.findIndex((row) => row.includes('@'));
      const mineX = rows[mineY].indexOf('@') - 5;
      await endsInWords(page, 'loss', /^A mine went off: the game is lost\. .*A tap on the screen or any key ends the game\.$/,
                        /^You lost the game\. Tap New game to play again\./);

      // The same clock, the same layout: the mine flagged wins.
      await tap(page, '#again');
      await page.waitForSelector('#status[hidden]', {timeout: 5000});
      await customBoard(page, 3, 3, 1, false);
      await tapCell(page, mineY + 1, mineX + 6);
      await cursorAt(page, mineX + 1, mineY + 1);
      await tapKeys(page, 'Flag (Enter)');
      await h.waitForText(page, 'you win');
      await endsInWords(page, 'win', /^You win! A tap on the screen or any key ends the game\.$/,
                        /^You won the game\. Tap New game to play again\./);
      assert.deepEqual(errors, []);
    });
  }
});

test('on a phone, one tap on the on-screen Escape at the menu or in play asks for another: a second one within the time leaves', async (t) => {
  const opened = await browser.open(t, {viewport: UPRIGHT});
  if (!opened) return;
  const {page, errors} = opened;
  const escape = () => page.$eval('#pad-escape', (el) => el.textContent);
  const waitEscapeReads = (text) => page.waitForFunction((words) => document.getElementById('pad-escape').textContent === words,
                                                         {polling: 'mutation', timeout: 5000}, text);
  await titleToMenu(page);
  await tapKeys(page, 'Escape');
  assert.equal(await escape(), 'Tap again to leave');
  await waitSaid(page, /^Escape leaves the game at a second tap, within 3 seconds\.$/);
  await checkLayout(page, 'the menu, Escape tapped once');
  await axe(page, 'the menu, Escape tapped once', {menuColours: true});
  assert.equal(await page.$eval('#status', (el) => el.hidden), true);
  await tapKeys(page, 'Escape');
  await h.gameOverShown(page);
  await saysInSight(page, /^You left the game\. Tap New game to play again\./);
  assert.equal((await h.screenText(page))[0].trim(), 'Select your difficulty level', 'left from the menu');
  assert.equal(await escape(), 'Escape');

  await tap(page, '#again');
  await page.waitForSelector('#status[hidden]', {timeout: 5000});
  await titleToMenu(page, false);
  await tapKeys(page, '1');
  await h.waitForScreen(page, `(rows) => rows[9].startsWith('     ##########')`);
  // Another key between the two taps: the first one is forgotten.
  await tapKeys(page, 'Escape', 'Right (d)');
  await cursorAt(page, 2, 1);
  assert.equal(await escape(), 'Escape');
  await tapKeys(page, 'Escape');
  assert.equal(await escape(), 'Tap again to leave');
  // Once the time is up the button reads Escape again, and the next tap asks anew.
  await waitEscapeReads('Escape');
  await tapKeys(page, 'Escape');
  assert.equal(await escape(), 'Tap again to leave');
  await tapKeys(page, 'Right (d)');
  await cursorAt(page, 3, 1);
  assert.equal(await page.$eval('#status', (el) => el.hidden), true, 'the game goes on');
  await tapKeys(page, 'Escape', 'Escape');
  await h.gameOverShown(page);
  await saysInSight(page, /^You left the game\./);
  assert.deepEqual(errors, []);
});

test('on a phone held upright, a 23 x 69 board shows the part around the cursor in legible cells, follows it, and a tap lands on the cell under the finger', async (t) => {
  const opened = await browser.open(t, {viewport: UPRIGHT, time: NOON});
  if (!opened) return;
  const {page, errors} = opened;
  await customBoard(page, 23, 69, 100);
  let {cellWidth} = await checkLayout(page, 'the 23 x 69 board');
  assert.ok(cellWidth >= MIN_CELL_PX, `cells ${cellWidth} px wide`);
  assert.ok(await cellsInSight(page, [1, 1], [6, 6]), 'the cursor in sight');
  assert.equal(await cellsInSight(page, [1, 23], [6, 74]), false, 'the whole board in sight');
  await tapKeys(page, ...Array(60).fill('Right (d)'), ...Array(20).fill('Down (s)'));
  await cursorAt(page, 61, 21);
  ({cellWidth} = await checkLayout(page, 'the 23 x 69 board, the cursor moved'));
  assert.ok(cellWidth >= MIN_CELL_PX, `cells ${cellWidth} px wide`);
  assert.ok(await cellsInSight(page, [21, 21], [66, 66]), 'the cursor in sight');
  await axe(page, 'the 23 x 69 board');
  // The cell under a point a cell and a half in from the top left corner of the part in sight.
  const target = await page.evaluate(() => {
    const screen = document.getElementById('screen').getBoundingClientRect();
    const view = document.getElementById('view').getBoundingClientRect();
    const w = screen.width / 80;
    const hgt = screen.height / 25;
    const x = view.left + 1.5 * w;
    const y = view.top + 1.5 * hgt;
    return {x, y, col: Math.floor((x - screen.left) / w) + 1, row: Math.floor((y - screen.top) / hgt) + 1};
  });
  assert.ok(target.col > 6 && target.col < 66 && target.row > 1 && target.row < 21, JSON.stringify(target));
  await page.touchscreen.tap(target.x, target.y);
  await cursorAt(page, target.col - 5, target.row);
  assert.ok(await cellsInSight(page, [target.row, target.row], [target.col, target.col]), 'the tapped cell in sight');
  assert.deepEqual(errors, []);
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
