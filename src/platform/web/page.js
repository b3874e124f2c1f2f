// The page around the game: draws the frames the game hands over, passes key
// events in, and offers a new run when one ends.
'use strict';
(function () {
  const ROWS = 25;
  const COLS = 80;
  const CELLS = ROWS * COLS;
  const FULL_BLOCK = 0x2588;
  const BLINK_MS = 457;

  const screen = document.getElementById('screen');
  const status = document.getElementById('status');
  const again = document.getElementById('again');

  const rows = [];
  for (let r = 0; r < ROWS; r++) {
    const row = document.createElement('span');
    row.className = 'row';
    row.textContent = ' '.repeat(COLS);
    rows.push(row);
    screen.append(row);
    if (r + 1 < ROWS) screen.append('\n');
  }

  let last = null;      // the frame on screen
  let lastCursor = -1;  // the cell the cursor mark is on, or -1
  let game = null;      // the running instance
  let ended = null;     // the instance whose game is over, which can play another

  function escape(text) {
    return text.replace(/&/g, '&amp;').replace(/</g, '&lt;');
  }

  // Bits of a cell's look, beyond its colours and blink.
  const BLOCK = 0x100;
  const CURSOR = 0x200;

  function drawRow(frame, r, cursor) {
    // Runs of cells that look alike share one element. Blinking ones start in
    // step with the page's clock, so that all of them blink together, inside
    // an element that keeps their background.
    const delay = 'animation-delay:' + (-(performance.now() % BLINK_MS)).toFixed(0) + 'ms';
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
    rows[r].innerHTML = html;
  }

  function present(frame) {
    const cursorRow = frame[2 * CELLS];
    const cursorCol = Math.min(frame[2 * CELLS + 1], COLS);
    const cursor = frame[2 * CELLS + 2] ? (cursorRow - 1) * COLS + (cursorCol - 1) : -1;
    for (let r = 0; r < ROWS; r++) {
      const from = 2 * r * COLS;
      let changed = last === null ||
                    (cursor !== lastCursor &&
                     (Math.floor(cursor / COLS) === r || Math.floor(lastCursor / COLS) === r));
      for (let i = from; !changed && i < from + 2 * COLS; i++) changed = frame[i] !== last[i];
      if (changed) drawRow(frame, r, cursor);
    }
    last = Uint16Array.from(frame);
    lastCursor = cursor;
  }

  function gameOver() {
    ended = game;
    game = null;
    status.hidden = false;
    again.focus();
  }

  function start() {
    status.hidden = true;
    last = null;
    if (ended && ended.qoltNewGame) {
      game = ended;
      ended = null;
      game.qoltNewGame();
      return;
    }
    if (typeof createQolt !== 'function') {
      status.textContent = 'The game could not be loaded.';
      status.hidden = false;
      return;
    }
    const instance = {qoltPresent: present, qoltGameOver: gameOver};
    game = instance;
    createQolt(instance).catch((error) => {
      console.error('qolt did not start:', error);
      gameOver();
    });
  }

  window.addEventListener('keydown', (event) => {
    const instance = game;
    if (!instance || !instance._qolt_key_down || event.isComposing) return;
    try {
      const fields = instance._qolt_key_fields();
      instance.stringToUTF8(event.key, fields, 64);
      instance.stringToUTF8(event.code, fields + 64, 64);
      const modifiers = (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) |
                        (event.altKey ? 4 : 0) | (event.metaKey ? 8 : 0);
      if (instance._qolt_key_down(modifiers)) event.preventDefault();
    } catch (error) {
      console.error('qolt: key not delivered:', error);
    }
  });
  again.addEventListener('click', start);

  start();
})();
