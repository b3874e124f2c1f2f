// The README's picture of the page: a 15 x 15 board in play on a fixed seed,
// a row and a column opened, a mine flagged, the red cursor beside it.
// Usage: node picture.js OUT.png
'use strict';
const h = require('./harness');

const SIZE = 15;
const NOON = new Date(2026, 0, 1, 12, 0, 0).getTime();

async function toBoard(page) {
  await h.toMenu(page);
  await page.keyboard.press('2');
  await h.waitForScreen(page, `(rows) => rows[${SIZE - 1}].startsWith('     ${'#'.repeat(SIZE)}')`);
}

(async () => {
  const out = process.argv[2];
  if (!out) throw new Error('usage: node picture.js OUT.png');
  const launched = await h.launch();
  if (!launched.browser) throw new Error(launched.reason);
  const opened = await h.openPage(launched.browser, {time: NOON, viewport: {width: 960, height: 640}});
  const {page} = opened;
  // Down the diagonal from (7, 7) until an opening is not a mine.
  let at = 7;
  for (;; at++) {
    await toBoard(page);
    await h.keys(page, ...Array(at - 1).fill('d'), ...Array(at - 1).fill('s'), ' ');
    await h.waitForScreen(page, `(rows) => rows[${at - 1}][${at + 4}] !== '#'`);
    if (!(await h.screenText(page)).some((row) => row.includes('@'))) break;
    await page.keyboard.press('x');
    await h.gameOverShown(page);
    await h.newRun(page);
  }
  // What is still covered in the cursor's row is a mine: flag one, then step off it.
  const row = (await h.screenText(page))[at - 1].slice(5, 5 + SIZE);
  const mine = row.indexOf('#') + 1;
  if (mine > 0) {
    const side = mine < at ? 'a' : 'd';
    await h.keys(page, ...Array(Math.abs(mine - at)).fill(side), 'Enter', 's');
  }
  await h.waitForScreen(page, `(rows) => !rows.some((row) => row.includes('@'))`);
  await page.screenshot({path: out});
  await opened.close();
  await launched.close();
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
