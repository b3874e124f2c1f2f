// The title, the menu, each preset board and the end of a run, in chromium.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const h = require('./harness');
const {withBrowser} = require('./common');

const browser = withBrowser();

const LIGHT_GREY = 'aaaaaa';
const RED = 'aa0000';
const BRIGHT_WHITE = 'ffffff';
const BLACK = '000000';
// A cell of the title's first letter, and a blank one beside it.
const TITLE_CELL = [3, 11];
const TITLE_GAP = [3, 5];

// Shots of `cell` until one shows it lit and another dark, or `timeout` passes.
async function blinkShots(page, cell, timeout = 5000) {
  const seen = {};
  for (const end = Date.now() + timeout; Date.now() < end && !(seen.lit && seen.dark);) {
    const [shot] = await h.cellColours(page, [cell]);
    if (shot.colour === '000000') seen.dark = shot;
    else seen.lit = shot;
  }
  return seen;
}

test('the title shows in light grey, then blinking red, each cut short by a key', async (t) => {
  // With the page's clock stopped, only a key can end a pause.
  const opened = await browser.open(t, {stopClock: true});
  if (!opened) return;
  const {page, errors} = opened;
  await h.waitForText(page, 'by orlenk');
  assert.equal((await h.screenText(page))[2].slice(10, 18), '########');
  const [first, gap] = await h.cellColours(page, [TITLE_CELL, TITLE_GAP]);
  assert.equal(first.colour, LIGHT_GREY);
  assert.equal(gap.colour, BLACK);
  assert.equal(await page.$('#screen .k'), null, 'nothing blinks the first time');

  await page.keyboard.press('x');
  await page.waitForSelector('#screen .k', {timeout: 5000});

  // The blink, seen in two shots: the same cell lit red in one, dark in another.
  const {lit, dark} = await blinkShots(page, TITLE_CELL);
  assert.ok(lit && dark, `the title cell was ${lit ? 'never dark' : 'never lit'}`);
  assert.equal(lit.colour, RED);
  assert.ok(lit.lit > 0.1, `the glyph is drawn (${lit.lit})`);

  await page.keyboard.press('x');
  await h.waitForText(page, 'Select your difficulty level');
  const rows = await h.screenText(page);
  assert.deepEqual(rows.slice(0, 6).map((row) => row.trim()),
                   ['Select your difficulty level', '1: Newbie: 10x10', '2: Advancer: 15x15',
                    '3: Professional: 20x20', '4: Custom', '']);
  const [menu] = await h.cellColours(page, [[1, 24]]);
  assert.equal(menu.colour, BRIGHT_WHITE);
  assert.equal(await page.$('#screen .k'), null, 'the menu does not blink');
  assert.deepEqual(errors, []);
});

test('without a key, each title showing lasts two seconds', async (t) => {
  // The page's own clock at the first frame of each screen, noted from the page's start.
  const watch = () => {
    window.__shown = {};
    // The whole document from its start: the page's scripts, at the end of its
    // body, can draw the title before the parser is done.
    new MutationObserver(() => {
      const screen = document.getElementById('screen');
      if (!screen) return;
      const shown = window.__shown;
      const now = performance.now();
      if (shown.title === undefined && screen.textContent.includes('by orlenk')) shown.title = now;
      if (shown.red === undefined && screen.querySelector('.k')) shown.red = now;
      if (shown.menu === undefined && screen.textContent.includes('Select your difficulty')) shown.menu = now;
    }).observe(document, {childList: true, subtree: true, characterData: true});
  };
  const opened = await browser.open(t, {init: watch});
  if (!opened) return;
  const {page} = opened;
  await page.waitForFunction(() => window.__shown.menu !== undefined, {timeout: 10000});
  const {title, red, menu} = await page.evaluate(() => window.__shown);
  // Each pause is 2 s, from just after its screen was shown.
  for (const [what, ms] of [['grey title', red - title], ['red title', menu - red]])
    assert.ok(ms >= 1990 && ms < 3000, `the ${what} stayed ${ms} ms`);
});

test('a key typed during the title reaches the menu', async (t) => {
  const opened = await browser.open(t);
  if (!opened) return;
  const {page} = opened;
  await h.waitForText(page, 'by orlenk');
  await page.keyboard.press('x');
  await page.waitForSelector('#screen .k', {timeout: 5000});
  await page.keyboard.press('2');
  await h.waitForScreen(page, `(rows) => rows[14].startsWith('     ${'#'.repeat(15)} ')`);
});

test('each preset draws its board, with the cursor red on the top left cell', async (t) => {
  const opened = await browser.open(t);
  if (!opened) return;
  const {page, errors} = opened;
  const presets = [['1', 10, 10], ['2', 15, 15], ['3', 20, 20]];
  for (const [choice, width, height] of presets) {
    await t.test(`preset ${choice}`, async () => {
      await h.toMenu(page);
      await page.keyboard.press(choice);
      const covered = '     ' + '#'.repeat(width) + ' '.repeat(75 - width);
      await h.waitForScreen(page, `(rows) => rows[${height - 1}] === ${JSON.stringify(covered)}`);
      const rows = await h.screenText(page);
      for (let row = 0; row < height; row++) assert.equal(rows[row], covered, `row ${row + 1}`);
      for (let row = height; row < 25; row++) assert.equal(rows[row].trim(), '', `row ${row + 1}`);
      const [cursor, next, below] =
          await h.cellColours(page, [[1, 6], [1, 7], [height, 5 + width]]);
      assert.equal(cursor.colour, RED);
      assert.equal(next.colour, BRIGHT_WHITE);
      assert.equal(below.colour, BRIGHT_WHITE);
      // On black: most of a "#" cell is its background.
      for (const cell of [cursor, next, below]) assert.ok(cell.lit > 0.05 && cell.lit < 0.5, `${cell.lit}`);

      // Escape ends the run with the board left as it was.
      await page.keyboard.press('Escape');
      await h.gameOverShown(page);
      assert.deepEqual(await h.screenText(page), rows);
      await h.newRun(page);
    });
  }
  assert.deepEqual(errors, []);
});

test('Escape in the menu ends the run; the page then offers a new one', async (t) => {
  const opened = await browser.open(t);
  if (!opened) return;
  const {page, errors} = opened;
  await h.toMenu(page);
  assert.equal(await page.$eval('#status', (el) => el.hidden), true);
  await page.keyboard.press('Escape');
  await h.gameOverShown(page);
  const menu = await h.screenText(page);
  assert.equal(menu[0].trim(), 'Select your difficulty level', 'the last screen stays');
  assert.match(await page.$eval('#status', (el) => el.textContent), /^You left the game\. Enter or a click on New game plays again\./);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'again');

  // Keys after the end reach nothing; Enter on the offered button starts the title again.
  await page.keyboard.press('1');
  assert.deepEqual(await h.screenText(page), menu);
  await page.keyboard.press('Enter');
  await h.waitForText(page, 'by orlenk');
  const [title] = await h.cellColours(page, [TITLE_CELL]);
  assert.equal(title.colour, LIGHT_GREY);
  await h.toMenu(page);
  // The new game runs in the module already loaded: its code was fetched once.
  const fetched = await page.evaluate(() => performance.getEntriesByType('resource')
    .filter((entry) => new URL(entry.name).pathname.endsWith('/qolt.wasm')).length);
  assert.equal(fetched, 1);
  assert.deepEqual(errors, []);
});

test('the screen keeps the shape of a 4:3 text screen at any window size, inside the window', async (t) => {
  for (const viewport of [{width: 1280, height: 800}, {width: 800, height: 1000}, {width: 2000, height: 600}]) {
    await t.test(`${viewport.width} x ${viewport.height}`, async (st) => {
      const opened = await browser.open(st, {viewport});
      if (!opened) return;
      await h.waitForText(opened.page, 'by orlenk');
      const box = await h.screenBox(opened.page);
      assert.ok(Math.abs(box.width / box.height - 4 / 3) < 0.01, `${box.width} x ${box.height}`);
      assert.ok(box.left >= 0 && box.top >= 0, `${box.left}, ${box.top}`);
      assert.ok(box.left + box.width <= viewport.width && box.top + box.height <= viewport.height);
      // Either the width or the height of the window is used up, less the status line's room.
      assert.ok(box.width > viewport.width * 0.95 || box.height > viewport.height * 0.85,
                `${box.width} x ${box.height} in ${viewport.width} x ${viewport.height}`);
      // The text stays on its 80 columns: a row's text is as wide as the screen.
      const rowWidth = await opened.page.$eval('#screen .row', (el) => el.getBoundingClientRect().width);
      assert.ok(Math.abs(rowWidth - box.width) < box.width / 160, `a row is ${rowWidth} of ${box.width}`);
    });
  }
});
