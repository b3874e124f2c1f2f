// The page for a keyboard, a screen reader and a mouse, on a desktop: Tab to
// the page's controls and back, focus in sight, what is said, the mouse's
// buttons on the screen, reduced motion, browser zoom, and axe-core on every
// screen.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const h = require('./harness');
const {withBrowser} = require('./common');

const browser = withBrowser();

const {axe, waitSaid} = h;

const focused = (page) => page.evaluate(() => {
  const el = document.activeElement;
  const style = getComputedStyle(el.id === 'game' ? document.getElementById('view') : el);
  return {id: el.id || el.textContent.trim(), outline: style.outlineStyle, width: parseFloat(style.outlineWidth)};
});

async function clickCell(page, row, col, button = 'left') {
  const box = await h.screenBox(page);
  await page.mouse.click(box.left + (col - 0.5) * box.width / 80, box.top + (row - 0.5) * box.height / 25, {button});
}

test('Tab leaves the game for the page and Shift+Tab comes back, with the focus in sight', async (t) => {
  const opened = await browser.open(t);
  if (!opened) return;
  const {page, errors} = opened;
  assert.equal(await page.$$eval('h1', (all) => all.length), 1);
  const box = await page.$eval('#game', (el) => [el.getAttribute('role'), el.getAttribute('aria-label')]);
  assert.equal(box[0], 'application');
  assert.match(box[1], /screen/);
  assert.equal(await page.$eval('#screen', (el) => el.getAttribute('aria-hidden')), 'true', 'the cells are not read out');
  // The help in sight is the keyboard's.
  const help = await page.$eval('#help', (el) => el.innerText);
  assert.match(help, /w, a, s and d.*Enter.*Space.*Escape/s);
  assert.doesNotMatch(help, /Tap/);
  assert.equal(await page.evaluate(() => getComputedStyle(document.documentElement).colorScheme), 'dark');

  await h.toMenu(page);
  await waitSaid(page, /Select your difficulty level\. 1: Newbie: 10x10\. 2: Advancer: 15x15\. 3: Professional: 20x20\. 4: Custom\./);
  await axe(page, 'the menu', {menuColours: true});
  // From the page, Tab reaches the game's box first, then the page's controls.
  await page.keyboard.press('Tab');
  const onGame = await focused(page);
  assert.equal(onGame.id, 'game');
  assert.ok(onGame.outline !== 'none' && onGame.width >= 2, JSON.stringify(onGame));
  await page.keyboard.press('Tab');
  const onKeys = await focused(page);
  assert.equal(onKeys.id, 'keys');
  assert.ok(onKeys.outline !== 'none' && onKeys.width >= 2, JSON.stringify(onKeys));
  // A key on a control stays with it: the menu is still there.
  await page.keyboard.press('2');
  assert.equal((await h.screenText(page))[0].trim(), 'Select your difficulty level');
  // The Keys button shows the on-screen keys, which Tab then reaches.
  await page.keyboard.press('Enter');
  assert.equal(await page.$eval('#keys', (el) => el.getAttribute('aria-expanded')), 'true');
  await page.keyboard.down('Shift');
  await page.keyboard.press('Tab');
  await page.keyboard.up('Shift');
  assert.equal((await focused(page)).id, 'pad-right', 'the last on-screen key, before the footer');
  await page.keyboard.press('Enter');  // "d" in the menu: nothing
  for (let i = 0; i < 25 && (await focused(page)).id !== 'game'; i++) {
    await page.keyboard.down('Shift');
    await page.keyboard.press('Tab');
    await page.keyboard.up('Shift');
  }
  const back = await focused(page);
  assert.equal(back.id, 'game');
  assert.ok(back.outline !== 'none' && back.width >= 2, JSON.stringify(back));
  await page.keyboard.press('2');
  await h.waitForScreen(page, `(rows) => rows[14].startsWith('     ${'#'.repeat(15)} ')`);
  await waitSaid(page, /board of 15 by 15/);
  await axe(page, 'the board');
  assert.deepEqual(errors, []);
});

// Noon on a fixed day: one layout, in which the cells clicked first hold no mine.
const NOON = new Date(2026, 0, 1, 12, 0, 0).getTime();

test('the mouse: a menu line chosen, a right click flags, a left click opens, a click ends', async (t) => {
  const opened = await browser.open(t, {time: NOON});
  if (!opened) return;
  const {page, errors} = opened;
  await h.waitForText(page, 'by orlenk');
  await axe(page, 'the title');
  await clickCell(page, 10, 40);
  await page.waitForSelector('#screen .k', {timeout: 5000});
  await clickCell(page, 10, 40);
  await h.waitForText(page, 'Select your difficulty level');
  await clickCell(page, 2, 30);
  await h.waitForScreen(page, `(rows) => rows[9].startsWith('     ${'#'.repeat(10)} ')`);
  await clickCell(page, 4, 5 + 7, 'right');
  await h.waitForScreen(page, `(rows) => rows[3][11] === '*'`);
  await waitSaid(page, /^1 flag$/);
  // The flag's cell does not open; another does, with its row and column.
  await clickCell(page, 4, 5 + 7);
  await clickCell(page, 8, 5 + 2);
  await h.waitForScreen(page, `(rows) => rows[7][6] !== '#'`);
  let rows = await h.screenText(page);
  assert.ok(!rows.some((row) => row.includes('@')), rows.join('\n'));
  assert.equal(rows[3][11], '*');
  for (let tries = 0; tries < 100 && !rows.some((row) => row.includes('@')); tries++) {
    const y = rows.findIndex((row, i) => i < 10 && row.slice(5, 15).includes('#') && row[11] !== '*');
    if (y < 0) break;
    const x = rows[y].slice(5, 15).indexOf('#');
    await clickCell(page, y + 1, x + 6);
    await h.waitForScreen(page, `(rows) => rows[${y}][${x + 5}] !== '#'`);
    rows = await h.screenText(page);
  }
  // 25 mines and one flag: opening every other cell finds a mine.
  assert.ok(rows.some((row) => row.includes('@')), rows.join('\n'));
  await waitSaid(page, /the game is lost/);
  await axe(page, 'the loss');
  await clickCell(page, 1, 1);
  await h.gameOverShown(page);
  await axe(page, 'the end');
  assert.deepEqual(errors, []);
});

test('with reduced motion asked for, the blinking title shows steady', async (t) => {
  const opened = await browser.open(t, {stopClock: true});
  if (!opened) return;
  const {page} = opened;
  await page.emulateMediaFeatures([{name: 'prefers-reduced-motion', value: 'reduce'}]);
  await h.waitForText(page, 'by orlenk');
  await page.keyboard.press('x');
  await page.waitForSelector('#screen .k', {timeout: 5000});
  const shots = [];
  for (let i = 0; i < 6; i++) {
    shots.push((await h.cellColours(page, [[3, 11]]))[0].colour);
    await new Promise((resolve) => setTimeout(resolve, 120));
  }
  assert.deepEqual(new Set(shots), new Set(['aa0000']), 'lit red in every shot');
  assert.equal(await page.$eval('#screen .k', (el) => getComputedStyle(el).animationName), 'none');
});

test('each question of a custom board is said, and so is a refusal before it is asked again', async (t) => {
  const opened = await browser.open(t);
  if (!opened) return;
  const {page, errors} = opened;
  await h.toMenu(page);
  await page.keyboard.press('4');
  await waitSaid(page, /^height =$/);
  await h.keys(page, 'x', 'Enter');
  await waitSaid(page, /^Redo from start\. height =$/);
  await h.keys(page, '5', 'Enter');
  await waitSaid(page, /^width =$/);
  await h.keys(page, '5', 'Enter');
  await waitSaid(page, /^number of bombs =$/);
  await h.keys(page, '4', '0', '0', '0', '0', 'Enter');
  await waitSaid(page, /^Overflow\. Redo from start\. number of bombs =$/);
  await h.keys(page, '2', 'Enter');
  await waitSaid(page, /board of 5 by 5/);
  assert.deepEqual(errors, []);
});

// The box of the game's focus ring (the screen's part in sight, its outline and
// the outline's offset), the window's size, and the boxes of the controls in sight.
async function ringAndControls(page) {
  return page.evaluate(() => {
    const box = (r) => ({left: r.left, top: r.top, right: r.right, bottom: r.bottom});
    const view = document.getElementById('view');
    const style = getComputedStyle(view);
    const out = parseFloat(style.outlineWidth) + parseFloat(style.outlineOffset);
    const r = view.getBoundingClientRect();
    const controls = [...document.querySelectorAll('footer button, footer p, #pad button')]
      .filter((el) => el.getClientRects().length > 0).map((el) => ({name: el.id || el.textContent.trim(), ...box(el.getBoundingClientRect())}));
    return {ring: {left: r.left - out, top: r.top - out, right: r.right + out, bottom: r.bottom + out},
            outline: style.outlineStyle, width: window.innerWidth, height: window.innerHeight,
            ratio: window.devicePixelRatio, screen: document.getElementById('screen').getBoundingClientRect().width,
            controls};
  });
}

test('zoomed in to 200 and 400 %, the screen is no smaller than at 100 %, and its focus ring stays inside the window, clear of the controls', async (t) => {
  // Browser zoom in a 1280 x 800 window: the page is laid out in a window that many
  // times fewer CSS pixels across, each that many device pixels wide.
  const widths = [];
  for (const zoom of [1, 2, 4]) {
    await t.test(`${zoom * 100} %`, async (st) => {
      const opened = await browser.open(st, {viewport: {width: 1280 / zoom, height: 800 / zoom, deviceScaleFactor: zoom}});
      if (!opened) return;
      const {page, errors} = opened;
      await h.waitForText(page, 'by orlenk');
      await page.keyboard.press('Tab');
      assert.equal(await page.evaluate(() => document.activeElement.id), 'game');
      const seen = await ringAndControls(page);
      assert.equal(seen.ratio, zoom);
      assert.notEqual(seen.outline, 'none');
      const {ring} = seen;
      assert.ok(ring.left >= 0 && ring.top >= 0 && ring.right <= seen.width && ring.bottom <= seen.height,
                `the ring ${JSON.stringify(ring)} in a window of ${seen.width} x ${seen.height}`);
      for (const control of seen.controls) {
        const apart = control.right <= ring.left || control.left >= ring.right ||
                      control.bottom <= ring.top || control.top >= ring.bottom;
        assert.ok(apart, `the ring ${JSON.stringify(ring)} crosses ${control.name} ${JSON.stringify(control)}`);
      }
      widths.push(seen.screen * zoom);
      if (zoom > 1) {
        assert.ok(widths[widths.length - 1] >= widths[0] || seen.screen >= seen.width - 1,
                  `the screen is ${widths[widths.length - 1]} device px wide, ${widths[0]} at 100 %`);
        // The controls follow below the screen: Tab brings them into sight.
        await page.keyboard.press('Tab');
        assert.equal(await page.evaluate(() => document.activeElement.id), 'keys');
        const inSight = (id) => page.evaluate((which) => {
          const r = document.getElementById(which).getBoundingClientRect();
          return r.top >= 0 && r.bottom <= window.innerHeight;
        }, id);
        assert.ok(await inSight('keys'), 'the Keys button scrolled into sight');
        // The on-screen keys, once asked for, are scrolled into sight.
        await page.keyboard.press('Enter');
        await page.waitForFunction(() => document.getElementById('keys').getAttribute('aria-expanded') === 'true');
        assert.ok(await inSight('pad'), 'the keys in sight');
      }
      await axe(page, `the title at ${zoom * 100} %`);
      assert.deepEqual(errors, []);
    });
  }
});
