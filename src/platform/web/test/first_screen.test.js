// The first screen the page comes with, drawn into it by the build: it is the
// markup of the frame the game's program shows before it first waits, and the
// program takes over its cells with no change on screen, on a desktop and on a
// phone. A key typed at that screen before the program runs reaches it once it
// has drawn, as a key typed at the title does.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const h = require('./harness');
const markup = require('../screen_markup');
const {decodePng} = require('./png');
const {withBrowser} = require('./common');

const browser = withBrowser();

const DESKTOP = {width: 1280, height: 800};
const PHONE = {width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 1};

// Holds the page's call of the program until window.__qoltRelease(); notes
// every frame the program hands over, whether the screen changed after the
// release, and when the program first waits.
function holdProgram() {
  const held = {called: false, released: false, frames: [], changedAfterRelease: 0, instance: null};
  window.__held = held;
  let release;
  const released = new Promise((resolve) => { release = resolve; });
  window.__qoltRelease = () => {
    held.released = true;
    release();
  };
  let create;
  Object.defineProperty(window, 'createQolt', {
    configurable: true,
    get: () => create,
    set: (real) => {
      create = (instance) => {
        held.called = true;
        held.instance = instance;
        const present = instance.qoltPresent;
        instance.qoltPresent = (frame) => {
          held.frames.push(Array.from(frame));
          return present(frame);
        };
        return released.then(() => real(instance));
      };
    },
  });
  document.addEventListener('DOMContentLoaded', () => {
    new MutationObserver(() => {
      if (held.released) held.changedAfterRelease++;
    }).observe(document.getElementById('screen'), {childList: true, subtree: true, characterData: true,
                                                   attributes: true});
  });
}

// The inside of the <pre> the build wrote into the page.
function servedScreen() {
  const page = fs.readFileSync(path.join(h.SITE, 'index.html'), 'utf8');
  const found = /<pre id="screen" aria-hidden="true">([\s\S]*?)<\/pre>/.exec(page);
  assert.ok(found, 'the page has a screen');
  return found[1];
}

async function pixels(page) {
  return decodePng(await page.screenshot({type: 'png'})).data;
}

for (const [where, viewport] of [['on a desktop', DESKTOP], ['on a phone', PHONE]]) {
  test(`the page comes with the program's first screen, which the program takes over unchanged, ${where}`,
       async (t) => {
    const opened = await browser.open(t, {viewport, init: holdProgram});
    if (!opened) return;
    const {page, errors} = opened;
    await page.waitForFunction(() => window.__held.called, {timeout: 10000});
    const before = await pixels(page);
    const shown = await page.$eval('#screen', (el) => el.innerHTML);
    assert.ok(shown.includes('by orlenk'), 'the title is in the page before the program runs');
    // A cell of the title's first letter: drawn before the program runs (on a
    // phone its cells are a few pixels wide, their colour only in antialiasing).
    const [lit] = await h.cellColours(page, [[3, 11]]);
    assert.ok(lit.lit > 0.1, `the title shows before the program runs (${lit.lit} of a cell lit)`);

    await page.evaluate(() => window.__qoltRelease());
    // The program runs to its first wait (the title's pause) within one call, and the page draws after it.
    await page.waitForFunction(() => Boolean(window.__held.instance.qoltWake), {timeout: 10000});
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve))));
    const {frames, changedAfterRelease} = await page.evaluate(
        () => ({frames: window.__held.frames, changedAfterRelease: window.__held.changedAfterRelease}));
    assert.ok(frames.length > 0, 'the program handed over a frame');
    const drawn = frames[frames.length - 1];

    // What the program draws, in the page's own markup, is what the build wrote, byte for byte.
    assert.equal(servedScreen(), markup.screen(Uint16Array.from(drawn)));
    assert.equal(shown, servedScreen(), 'the page holds the screen as it was served');
    assert.equal(changedAfterRelease, 0, 'the page changed the screen when the program took it over');
    const after = await pixels(page);
    assert.ok(before.equals(after), 'the screen looks different once the program has drawn');
    assert.deepEqual(errors, []);
  });
}

test('a key typed before the program runs reaches it once it draws: the grey title is cut short', async (t) => {
  // With the page's clock stopped, only a key can end the title's pause.
  const opened = await browser.open(t, {stopClock: true, init: holdProgram});
  if (!opened) return;
  const {page} = opened;
  await page.waitForFunction(() => window.__held.called, {timeout: 10000});
  await page.keyboard.press('x');
  await page.evaluate(() => window.__qoltRelease());
  await page.waitForSelector('#screen .k', {timeout: 5000});
});
