// The markup of the screen's rows, from the frames the game hands over: the
// page draws with it, and the build draws the game's first screen into the page
// with it, so that the two never differ. A frame holds for every cell its
// character as a UTF-16 unit and its colours (foreground, background << 4,
// blink << 7), then the cursor's row, column and whether it shows.
'use strict';
var qoltScreenMarkup = (function () {
  const ROWS = 25;
  const COLS = 80;
  const CELLS = ROWS * COLS;
  const FULL_BLOCK = 0x2588;

  // Bits of a cell's look, beyond its colours and blink.
  const BLOCK = 0x100;
  const CURSOR = 0x200;

  function escape(text) {
    return text.replace(/&/g, '&amp;').replace(/</g, '&lt;');
  }

  // The cell the cursor mark is on, or -1.
  function cursorOf(frame) {
    const row = frame[2 * CELLS];
    const col = Math.min(frame[2 * CELLS + 1], COLS);
    return frame[2 * CELLS + 2] ? (row - 1) * COLS + (col - 1) : -1;
  }

  // The inside of row `r`: runs of cells that look alike share one element.
  // Blinking ones sit inside an element that keeps their background, and carry
  // `delay` (a style) so that all of them blink in step with the page's clock.
  function row(frame, r, cursor, delay) {
    let html = '';
    let run = '';
    let look = -1;
    const flush = () => {
      if (!run) return;
      const colours = 'f' + (look & 15) + ' b' + ((look >> 4) & 7) + (look & CURSOR ? ' cur' : '');
      const block = look & BLOCK ? ' blk' : '';
      const body = escape(run);
      if (look & 0x80) {
        html += `<span class="${colours}"><span class="k${block}" style="${delay}">${body}</span></span>`;
      } else {
        html += `<span class="${colours}${block}">${body}</span>`;
      }
      run = '';
    };
    for (let c = 0; c < COLS; c++) {
      const at = r * COLS + c;
      const ch = frame[2 * at];
      const key = frame[2 * at + 1] | (ch === FULL_BLOCK ? BLOCK : 0) | (at === cursor ? CURSOR : 0);
      if (key !== look) {
        flush();
        look = key;
      }
      run += String.fromCharCode(ch);
    }
    flush();
    return html;
  }

  // The whole screen as the inside of its <pre>: a row element for each row.
  function screen(frame) {
    const cursor = cursorOf(frame);
    const rows = [];
    for (let r = 0; r < ROWS; r++) rows.push(`<span class="row">${row(frame, r, cursor, '')}</span>`);
    return rows.join('\n');
  }

  // The frame that `rows` (the row elements, drawn by `row`) show, or null
  // when they are not a whole screen of such rows.
  function read(rows) {
    if (rows.length !== ROWS) return null;
    const frame = new Uint16Array(2 * CELLS + 3);
    let at = 0;
    for (let r = 0; r < ROWS; r++) {
      for (const run of rows[r].children) {
        const inner = run.firstElementChild;
        const colours = /^f(\d+) b(\d)( cur)?$/.exec(run.className.replace(/ blk$/, ''));
        if (!colours || (inner && !/^k( blk)?$/.test(inner.className))) return null;
        const look = Number(colours[1]) | (Number(colours[2]) << 4) | (inner ? 0x80 : 0);
        if (colours[3]) {
          frame[2 * CELLS] = Math.floor(at / COLS) + 1;
          frame[2 * CELLS + 1] = (at % COLS) + 1;
          frame[2 * CELLS + 2] = 1;
        }
        const text = run.textContent;
        for (let i = 0; i < text.length; i++) {
          if (at >= (r + 1) * COLS) return null;
          frame[2 * at] = text.charCodeAt(i);
          frame[2 * at + 1] = look;
          at++;
        }
      }
      if (at !== (r + 1) * COLS) return null;
    }
    return frame;
  }

  return {ROWS, COLS, CELLS, cursorOf, row, screen, read};
})();
if (typeof module === 'object') module.exports = qoltScreenMarkup;
