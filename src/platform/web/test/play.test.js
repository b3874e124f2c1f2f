// Play on a known layout: moves, flags, an opening, a loss and a win, and the
// page's part in the keys, in chromium.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const h = require('./harness');
const {withBrowser} = require('./common');

const browser = withBrowser();

const SIZE = 10;  // the first preset: 10 x 10 with 25 mines
const MINES = 25;
const RED = 'aa0000';
const BRIGHT_WHITE = 'ffffff';
const FULL_BLOCK = '\u2588';
// Noon on a fixed day, local time: the game seeds from the seconds since midnight.
const NOON = new Date(2026, 0, 1, 12, 0, 0).getTime();

// The board's cells as shown, board[y][x] for x, y counted from 1.
function board(rows) {
  const cells = [];
  for (let y = 1; y <= SIZE; y++) cells[y] = [undefined, ...rows[y - 1].slice(5, 5 + SIZE)];
  return cells;
}

const cellKey = (x, y) => `${x},${y}`;

class Cursor {
  constructor(page) {
    this.page = page;
    this.x = 1;
    this.y = 1;
  }
  // Either case of the move keys moves.
  async to(x, y) {
    while (this.x < x) await this.step('d', 1, 0);
    while (this.x > x) await this.step('A', -1, 0);
    while (this.y < y) await this.step('S', 0, 1);
    while (this.y > y) await this.step('w', 0, -1);
  }
  async step(name, dx, dy) {
    await this.page.keyboard.press(name);
    this.x += dx;
    this.y += dy;
  }
}

// Opens cells until one is a mine; every mine then shows as "@". Returns the
// set of mine cells, checked red on screen.
async function loseAndReadMines(page) {
  await h.toMenu(page);
  await page.keyboard.press('1');
  await h.waitForScreen(page, `(rows) => rows[${SIZE - 1}].startsWith('     ${'#'.repeat(SIZE)}')`);
  const cursor = new Cursor(page);
  await page.keyboard.press(' ');
  for (let tries = 0; tries < SIZE * SIZE; tries++) {
    // Either the opened cell was a mine, or its row and column are open and
    // what still shows "#" there is a mine.
    const rows = await h.screenText(page);
    if (rows.some((row) => row.includes('@'))) break;
    const shown = board(rows);
    let next = null;
    for (let x = 1; x <= SIZE && !next; x++) if (shown[cursor.y][x] === '#') next = [x, cursor.y];
    for (let y = 1; y <= SIZE && !next; y++) if (shown[y][cursor.x] === '#') next = [cursor.x, y];
    assert.ok(next, `an opening left no covered cell in its cross:\n${rows.join('\n')}`);
    await cursor.to(...next);
    await page.keyboard.press(' ');
    await h.waitForScreen(page, `(rows) => rows.some((row) => row.includes('@'))`);
  }
  const rows = await h.screenText(page);
  const shown = board(rows);
  const mines = new Set();
  for (let y = 1; y <= SIZE; y++) for (let x = 1; x <= SIZE; x++) if (shown[y][x] === '@') mines.add(cellKey(x, y));
  assert.equal(mines.size, MINES, rows.join('\n'));
  const [first] = [...mines].map((m) => m.split(',').map(Number));
  const [mine] = await h.cellColours(page, [[first[1], first[0] + 5]]);
  assert.equal(mine.colour, RED, 'a mine shows as a red "@"');
  assert.equal(await page.$eval('#status', (el) => el.hidden), true, 'the lost game waits for a key');
  await page.keyboard.press('x');
  await h.gameOverShown(page);
  return mines;
}

function neighbours(mines, x, y) {
  let count = 0;
  for (let dy = -1; dy <= 1; dy++)
    for (let dx = -1; dx <= 1; dx++)
      if ((dx || dy) && mines.has(cellKey(x + dx, y + dy))) count++;
  return count;
}

test('one seed, one layout: a loss shows it, the next run opens, flags and wins on it', async (t) => {
  const opened = await browser.open(t, {time: NOON});
  if (!opened) return;
  const {page, errors} = opened;
  const mines = await loseAndReadMines(page);

  // The same clock gives the same seed and so the same layout.
  await h.newRun(page);
  await h.toMenu(page);
  await page.keyboard.press('1');
  await h.waitForScreen(page, `(rows) => rows[${SIZE - 1}].startsWith('     ${'#'.repeat(SIZE)}')`);
  const cursor = new Cursor(page);

  // Moves stop at the board's edges.
  await h.keys(page, 'w', 'a');
  await cursor.to(SIZE, 1);
  await h.keys(page, 'd', 'D');
  let [at, left] = await h.cellColours(page, [[1, 5 + SIZE], [1, 5 + SIZE - 1]]);
  assert.equal(at.colour, RED, 'the cursor, red, on the last column');
  assert.equal(left.colour, BRIGHT_WHITE, 'the cell it left, bright white again');

  // Open the mine-free cell with the most of the board in its cross.
  let best = null;
  for (let y = 1; y <= SIZE; y++)
    for (let x = 1; x <= SIZE; x++)
      if (!mines.has(cellKey(x, y)) && (!best || neighbours(mines, x, y) < neighbours(mines, ...best))) best = [x, y];
  await cursor.to(...best);
  await page.keyboard.press(' ');
  const [bx, by] = best;
  await h.waitForScreen(page, `(rows) => rows[${by - 1}][5 + ${bx - 1}] !== '#'`);
  const shown = board(await h.screenText(page));
  for (let y = 1; y <= SIZE; y++) {
    for (let x = 1; x <= SIZE; x++) {
      const inCross = x === bx || y === by;
      let expected = '#';
      if (inCross && !mines.has(cellKey(x, y))) {
        const count = neighbours(mines, x, y);
        const below = x === bx && y >= by;
        expected = count > 0 ? String(count) : below ? ' ' : FULL_BLOCK;
      }
      assert.equal(shown[y][x], expected, `cell (${x}, ${y}) after opening (${bx}, ${by})`);
    }
  }

  // A flag on a mine, taken away, then every mine flagged: the last flag wins.
  const list = [...mines].map((m) => m.split(',').map(Number));
  await cursor.to(...list[0]);
  await page.keyboard.press('Enter');
  await cursor.to(cursor.x === 1 ? 2 : cursor.x - 1, cursor.y);
  await h.waitForScreen(page, `(rows) => rows[${list[0][1] - 1}][${list[0][0] + 4}] === '*'`);
  await cursor.to(...list[0]);
  await page.keyboard.press('Enter');
  await h.waitForScreen(page, `(rows) => rows[${list[0][1] - 1}][${list[0][0] + 4}] === '#'`);
  // Space on a flag opens nothing.
  await page.keyboard.press('Enter');
  await page.keyboard.press(' ');
  await h.waitForScreen(page, `(rows) => rows[${list[0][1] - 1}][${list[0][0] + 4}] === '*'`);
  assert.ok(!(await h.screenText(page)).some((row) => row.includes('@')));
  for (const mine of list.slice(1)) {
    await cursor.to(...mine);
    await page.keyboard.press('Enter');
  }
  await h.waitForText(page, 'you win');
  const rows = await h.screenText(page);
  assert.ok(!rows.some((row) => row.includes('@')), 'no mine went off');
  assert.equal(rows[cursor.y].slice(0, 7), 'you win', 'on the row below the cursor, at column 1');
  await page.keyboard.press('q');
  await h.gameOverShown(page);

  // A new run on a later clock: a new seed, a new layout.
  await page.evaluate((time) => { window.__qoltFixedTime = time; }, NOON + 3600 * 1000);
  await h.newRun(page);
  const later = await loseAndReadMines(page);
  assert.notDeepEqual([...later].sort(), [...mines].sort());
  assert.deepEqual(errors, []);
});

test('the game has the keys it reads; the browser keeps the rest', async (t) => {
  const opened = await browser.open(t);
  if (!opened) return;
  const {page, errors} = opened;
  await h.toMenu(page);
  await page.keyboard.press('2');
  await h.waitForScreen(page, `(rows) => rows[14].startsWith('     ${'#'.repeat(15)}')`);
  const before = await h.screenText(page);
  await page.evaluate(() => {
    window.__seen = [];
    window.addEventListener('keydown', (event) => {
      window.__seen.push([event.key, event.ctrlKey, event.defaultPrevented, event.altKey]);
    });
  });
  const press = async (name, modifier) => {
    if (modifier) await page.keyboard.down(modifier);
    await page.keyboard.press(name);
    if (modifier) await page.keyboard.up(modifier);
  };
  // Keys the game ignores during play: nothing changes on screen.
  for (const name of ['ArrowDown', 'ArrowRight', 'PageDown', 'End', 'Home', 'Backspace', 'F1', 'x', '9', 'CapsLock'])
    await press(name);
  await press('r', 'Control');
  await press('w', 'Control');
  await press('t', 'Control');
  // Alt with a key gives its scan code, never the key itself: Alt+D does not move.
  for (const name of ['KeyD', 'BracketLeft', 'Semicolon', 'Minus', 'Backquote']) await press(name, 'Alt');
  for (const name of ['F5', 'F11', 'F12']) await press(name);
  // Keys the game reads, after the others: their changes show that all were taken in.
  await press('Enter');
  await h.waitForScreen(page, `(rows) => rows[0][5] === '*'`);
  const flagged = [...before];
  flagged[0] = before[0].slice(0, 5) + '*' + before[0].slice(6);
  assert.deepEqual(await h.screenText(page), flagged, 'nothing but the flag changed');
  // Space on the flag opens nothing; Enter takes the flag away.
  await press(' ');
  await press('Enter');
  await h.waitForScreen(page, `(rows) => rows[0][5] === '#'`);
  assert.deepEqual(await h.screenText(page), before);

  const seen = await page.evaluate(() => window.__seen.filter(([name]) => name !== 'Control' && name !== 'Alt'));
  const prevented = Object.fromEntries(
    seen.map(([name, ctrl, stopped, alt]) => [(ctrl ? 'Ctrl+' : '') + (alt ? 'Alt+' : '') + name, stopped]));
  assert.deepEqual(prevented, {
    'ArrowDown': true, 'ArrowRight': true, 'PageDown': true, 'End': true, 'Home': true,
    'Backspace': true, 'F1': false, 'x': true, '9': true, 'CapsLock': false,
    'Ctrl+r': false, 'Ctrl+w': false, 'Ctrl+t': false,
    'Alt+d': false, 'Alt+[': false, 'Alt+;': false, 'Alt+-': false, 'Alt+`': false,
    'F5': false, 'F11': false, 'F12': false,
    'Enter': true, ' ': true,
  });
  assert.equal(await page.evaluate(() => window.scrollY), 0);
  assert.deepEqual(errors, []);
});
