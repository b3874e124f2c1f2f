// The custom board typed in: line editing, refusals and Ctrl+C, in chromium.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const h = require('./harness');
const {withBrowser} = require('./common');

const browser = withBrowser();

// The screen cell the cursor mark is drawn on, as [row, col], or null.
async function cursorCell(page) {
  const box = await h.screenBox(page);
  return page.$eval('#screen', (el, b) => {
    const mark = el.querySelector('.cur');
    if (!mark) return null;
    const r = mark.getBoundingClientRect();
    return [Math.round((r.top - b.top) / (b.height / 25)) + 1,
            Math.round((r.left - b.left) / (b.width / 80)) + 1];
  }, box);
}

async function typeText(page, text) {
  for (const c of text) await page.keyboard.press(c);
}

const HEIGHT = '                              height = ';
const WIDTH = '                              width = ';
const BOMBS = '                         number of bombs = ';

test('a custom board: the line edited with the editing keys, refused lines asked again', async (t) => {
  const opened = await browser.open(t);
  if (!opened) return;
  const {page, errors} = opened;
  await h.toMenu(page);
  await page.keyboard.press('4');
  await h.waitForText(page, 'height = ');
  const promptRow = (await h.screenText(page)).findIndex((row) => row.includes('height = ')) + 1;
  assert.deepEqual(await cursorCell(page), [promptRow, HEIGHT.length + 1], 'the cursor after the prompt');

  // "34", Home, Delete: "4"; Insert, then "1" overwrites it; End, "2": "12".
  await typeText(page, '34');
  await h.keys(page, 'Home', 'Delete', 'Insert');
  await typeText(page, '1');
  await h.keys(page, 'End');
  await typeText(page, '2');
  await h.waitForText(page, HEIGHT + '12');
  assert.deepEqual(await cursorCell(page), [promptRow, HEIGHT.length + 3]);
  // Left twice and Right once: the cursor between the digits; Backspace takes the "1".
  await h.keys(page, 'ArrowLeft', 'ArrowLeft', 'ArrowRight', 'Backspace');
  await h.waitForScreen(page, `(rows) => rows[${promptRow - 1}] === ${JSON.stringify((HEIGHT + '2').padEnd(80))}`);
  assert.deepEqual(await cursorCell(page), [promptRow, HEIGHT.length + 1]);
  // Insert again: back to inserting, so the "1" goes in before the "2".
  await h.keys(page, 'Insert');
  await typeText(page, '1');
  await h.waitForText(page, HEIGHT + '12');
  await h.keys(page, 'Enter');

  // Not a number: "Redo from start" and the prompt again.
  await h.waitForText(page, 'width = ');
  await typeText(page, 'abc');
  await h.keys(page, 'Enter');
  await h.waitForText(page, 'Redo from start');
  await h.waitForScreen(page, `(rows) => rows.filter((row) => row.startsWith(${JSON.stringify(WIDTH)})).length === 2`);
  // Escape erases the line.
  await typeText(page, '99');
  await h.keys(page, 'Escape');
  await typeText(page, '30');
  await h.keys(page, 'Enter');

  // Too large for the mine count's kind: "Overflow" first.
  await h.waitForText(page, 'number of bombs = ');
  await typeText(page, '99999');
  await h.keys(page, 'Enter');
  await h.waitForText(page, 'Overflow');
  const refused = await h.screenText(page);
  const overflowAt = refused.findIndex((row) => row === 'Overflow'.padEnd(80));
  assert.notEqual(overflowAt, -1, refused.join('\n'));
  assert.equal(refused[overflowAt + 1].trimEnd(), 'Redo from start');
  await h.waitForScreen(page, `(rows) => rows.filter((row) => row.startsWith(${JSON.stringify(BOMBS)})).length === 2`);
  await typeText(page, '20');
  await h.keys(page, 'Enter');

  // The 12 x 30 board, no cursor mark any more.
  const covered = '     ' + '#'.repeat(30) + ' '.repeat(45);
  await h.waitForScreen(page, `(rows) => rows[11] === ${JSON.stringify(covered)} && rows[12].trim() === ''`);
  const rows = await h.screenText(page);
  for (let row = 0; row < 12; row++) assert.equal(rows[row], covered, `row ${row + 1}`);
  assert.equal(await cursorCell(page), null);
  assert.deepEqual(errors, []);
});

test('Ctrl+C while a number is typed gives up, and the next key ends the run', async (t) => {
  const opened = await browser.open(t);
  if (!opened) return;
  const {page, errors} = opened;
  await h.toMenu(page);
  await page.keyboard.press('4');
  await h.waitForText(page, 'height = ');
  await typeText(page, '1');
  await page.keyboard.down('Control');
  await page.keyboard.press('c');
  await page.keyboard.up('Control');
  await h.waitForText(page, 'Hit any key to return to system');
  const rows = (await h.screenText(page)).map((row) => row.trimEnd());
  const at = rows.indexOf('*Break*');
  assert.notEqual(at, -1, rows.join('\n'));
  assert.equal(rows[at + 1], 'Hit any key to return to system');
  assert.equal(await page.$eval('#status', (el) => el.hidden), true);
  // Space ends the run; its release, on the button that now has the focus, is no click.
  await page.keyboard.press(' ');
  await h.gameOverShown(page);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'again');
  assert.equal(await page.$eval('#status', (el) => el.hidden), false);
  assert.ok((await h.screenText(page)).some((row) => row.startsWith('Hit any key')));
  assert.deepEqual(errors, []);
});
