// Draws the game's first screen into the page at build time: runs the game's
// own program (main.cpp and the web backend, built for node) until it first
// waits, and writes the inside of the page's <pre> for the frame it last
// handed over, in the page's own markup. The page then shows the title before
// its program has loaded, and the program takes over the same cells.
// node prerender.js qolt_title.js screen_markup.js out.html
'use strict';
const fs = require('node:fs');
const path = require('node:path');

const [program, markupFile, out] = process.argv.slice(2);
const createQolt = require(path.resolve(program));
const markup = require(path.resolve(markupFile));

function fail(message) {
  console.error(`prerender: ${message}`);
  process.exit(1);
}

// The waits the game asks for: the first one ends the screen to draw.
const waits = [];
const setTimeoutReal = global.setTimeout;
global.setTimeout = (callback, ms, ...rest) => {
  waits.push(ms);
  return setTimeoutReal(() => {}, 0, ...rest);
};

let last = null;
let frames = 0;
const instance = {
  qoltPresent(frame) {
    last = Uint16Array.from(frame);
    frames++;
  },
  qoltGameOver() { fail('the game ended before it waited'); },
};

createQolt(instance).then((module) => {
  // The program runs from its start until its first wait within this call.
  if (!module.qoltWake) fail('the game did not wait for a key or a deadline');
  if (!last) fail('the game handed over no frame before it waited');
  if (last.length !== 2 * markup.CELLS + 3) fail(`a frame of ${last.length} units`);
  for (let at = 0; at < markup.CELLS; at++) {
    const ch = last[2 * at];
    // Blinking cells blink in step with the page's clock, which a page made
    // here cannot know; control characters do not survive the HTML parser.
    if (last[2 * at + 1] & 0x80) fail('the first screen blinks');
    if (ch < 0x20 || (ch >= 0x7f && ch < 0xa0)) fail(`a control character ${ch} on the first screen`);
  }
  fs.writeFileSync(out, markup.screen(last));
  console.log(`prerender: the first screen (${frames} frames handed over, then a wait of ${waits[0]} ms)`);
  process.exit(0);
}, (error) => fail(error.stack || String(error)));
