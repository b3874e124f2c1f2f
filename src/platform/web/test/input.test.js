// Input as it reaches the game: a double click on a menu choice, keys typed
// ahead of the board and a tap after them on a phone, and a key typed while the
// program is still on its way.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const h = require('./harness');
const {withBrowser} = require('./common');

const browser = withBrowser();

const PHONE = {width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 1};
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
// Noon on a fixed day: a layout whose first cell holds no mine.
const NOON = new Date(2026, 0, 1, 12, 0, 0).getTime();

// The middle of screen cell (row, col), both from 1, in page pixels.
async function cellPoint(page, row, col) {
  return page.evaluate((r, c) => {
    const screen = document.getElementById('screen').getBoundingClientRect();
    return {x: screen.left + (c - 0.5) * screen.width / 80, y: screen.top + (r - 0.5) * screen.height / 25};
  }, row, col);
}

const board = (rows, size) => rows.slice(0, size).map((row) => row.slice(5, 5 + size));
const covered = (rows, size) => board(rows, size).join('').split('').filter((c) => c === '#').length;

// The board cells in red: where the cursor stands.
async function redCells(page, size) {
  return page.evaluate((n) => {
    const red = [];
    [...document.getElementById('screen').children].slice(0, n).forEach((row, y) => {
      let col = 1;
      for (const run of row.children) {
        for (let i = 0; i < run.textContent.length; i++) {
          const x = col + i - 5;
          if (run.classList.contains('f4') && x >= 1 && x <= n) red.push(`${x},${y + 1}`);
        }
        col += run.textContent.length;
      }
    });
    return red;
  }, size);
}

test('a double click on a menu choice brings its board with every cell covered', async (t) => {
  // The first character and the middle of each line; "3" stands on cell (20, 4) of its board.
  for (const [row, col, size] of [[2, 28, 10], [3, 36, 15], [4, 25, 20], [4, 36, 20]]) {
    const opened = await browser.open(t);
    if (!opened) return;
    const {page, errors} = opened;
    await h.toMenu(page);
    const at = await cellPoint(page, row, col);
    await page.mouse.move(at.x, at.y);
    await page.mouse.down({clickCount: 1});
    await page.mouse.up({clickCount: 1});
    await sleep(120);
    await page.mouse.down({clickCount: 2});
    await page.mouse.up({clickCount: 2});
    await h.waitForScreen(page, `(rows) => rows[${size - 1}].startsWith('     ${'#'.repeat(size)} ')`);
    await sleep(200);
    const rows = await h.screenText(page);
    assert.equal(covered(rows, size), size * size, `row ${row}, column ${col}:\n${rows.join('\n')}`);
    await page.keyboard.press('d');
    await page.waitForFunction((n) => {
      const rows = [...document.getElementById('screen').children];
      return rows[0].querySelectorAll('.f4').length === 1 && rows[0].textContent.indexOf('#') === 5;
    }, {polling: 'mutation', timeout: 5000}, size);
    assert.deepEqual(await redCells(page, size), ['2,1']);
    assert.deepEqual(errors, []);
  }
});

test('on a phone, keys typed ahead open the first cell and a tap after them only moves the cursor', async (t) => {
  const opened = await browser.open(t, {viewport: PHONE, time: NOON});
  if (!opened) return;
  const {page, errors} = opened;
  const tapKey = async (selector) => {
    const box = await page.$eval(selector, (el) => {
      const r = el.getBoundingClientRect();
      return {x: r.left + r.width / 2, y: r.top + r.height / 2};
    });
    await page.touchscreen.tap(box.x, box.y);
  };
  await h.waitForText(page, 'by orlenk');
  await page.waitForFunction(() => document.querySelector('#screen .k') === null, {timeout: 5000});
  await tapKey('#pad button[data-key="1"]');
  await page.waitForSelector('#screen .k', {timeout: 5000});
  await tapKey('#pad-open');
  await h.waitForScreen(page, `(rows) => rows[9].startsWith('     ') && rows[9][5] !== ' ' && rows[0][5] !== '#'`);
  assert.ok(!(await h.screenText(page)).some((row) => row.includes('@')), 'the first cell held a mine');
  await sleep(200);
  const before = await h.screenText(page);
  const shut = covered(before, 10);
  assert.ok(shut < 100, before.join('\n'));
  // A covered cell to tap, away from the cursor.
  let target = null;
  board(before, 10).forEach((line, y) => [...line].forEach((c, x) => {
    if (c === '#' && !target && (x > 0 || y > 0)) target = {x: x + 1, y: y + 1};
  }));
  assert.ok(target, before.join('\n'));
  const at = await cellPoint(page, target.y, target.x + 5);
  await page.touchscreen.tap(at.x, at.y);
  await page.waitForFunction((want) => {
    const row = document.getElementById('screen').children[want.y - 1];
    let col = 1;
    for (const run of row.children) {
      if (run.classList.contains('f4') && col <= want.x + 5 && want.x + 5 < col + run.textContent.length) return true;
      col += run.textContent.length;
    }
    return false;
  }, {polling: 'mutation', timeout: 5000}, target);
  await sleep(200);
  const after = await h.screenText(page);
  assert.equal(covered(after, 10), shut, `a tap opened cells:\n${after.join('\n')}`);
  assert.deepEqual(await redCells(page, 10), [`${target.x},${target.y}`]);
  assert.deepEqual(errors, []);
});

test('a key typed while the program is still on its way counts once it runs', async (t) => {
  const opened = await browser.open(t, {late: 2500});
  if (!opened) return;
  const {page, errors} = opened;
  // The title the page comes with, before the program is there.
  await h.waitForText(page, 'by orlenk');
  await sleep(500);
  await page.keyboard.press('1');
  await h.waitForScreen(page, `(rows) => rows[9].startsWith('     ${'#'.repeat(10)} ')`, 15000);
  assert.deepEqual(errors, []);
});
