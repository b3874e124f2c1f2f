// The page around the game: draws the frames the game hands over, passes key
// events, on-screen keys and clicks in, tells a screen reader what changed,
// and offers a new run when one ends.
'use strict';
(function () {
  const markup = qoltScreenMarkup;
  const {ROWS, COLS, CELLS} = markup;
  const BLINK_MS = 457;
  const CELL_ASPECT = 2.4;
  // A phone held upright shows the part of the screen that holds something,
  // in cells no narrower than this, and no wider than the largest.
  const MIN_CELL_PX = 12;
  const MAX_CELL_PX = 28;
  const MIN_PART_COLS = 20;
  const MIN_PART_ROWS = 8;

  const gameBox = document.getElementById('game');
  const view = document.getElementById('view');
  const screen = document.getElementById('screen');
  const say = document.getElementById('say');
  const pad = document.getElementById('pad');
  const status = document.getElementById('status');
  const again = document.getElementById('again');
  const keysButton = document.getElementById('keys');
  const touchScreen = window.matchMedia('(pointer: coarse)');

  // The page comes with the game's first screen drawn in it (by the build, in
  // the same markup): the game takes over those cells, and draws only what
  // changes from them.
  let last = markup.read(screen.children);  // the frame on screen
  let lastCursor = last ? markup.cursorOf(last) : -1;  // the cell the cursor mark is on, or -1
  let game = null;      // the running instance
  let ended = null;     // the instance whose game is over, which can play another

  const rows = [];
  if (last) {
    rows.push(...screen.children);
  } else {
    screen.textContent = '';
    for (let r = 0; r < ROWS; r++) {
      const row = document.createElement('span');
      row.className = 'row';
      row.textContent = ' '.repeat(COLS);
      rows.push(row);
      screen.append(row);
      if (r + 1 < ROWS) screen.append('\n');
    }
  }

  function drawRow(frame, r, cursor) {
    // Blinking cells start in step with the page's clock, so that all of them blink together.
    const delay = 'animation-delay:' + (-(performance.now() % BLINK_MS)).toFixed(0) + 'ms';
    rows[r].innerHTML = markup.row(frame, r, cursor, delay);
  }

  // The game may hand over many frames before it waits (the title is 25 lines,
  // each one a frame): only the last of them is drawn, before the browser paints.
  let pending = null;
  function present(frame) {
    if (!pending) queueMicrotask(() => {
      const latest = pending;
      pending = null;
      draw(latest);
    });
    pending = Uint16Array.from(frame);
  }

  function draw(frame) {
    const cursor = markup.cursorOf(frame);
    for (let r = 0; r < ROWS; r++) {
      const from = 2 * r * COLS;
      let changed = last === null ||
                    (cursor !== lastCursor &&
                     (Math.floor(cursor / COLS) === r || Math.floor(lastCursor / COLS) === r));
      for (let i = from; !changed && i < from + 2 * COLS; i++) changed = frame[i] !== last[i];
      if (changed) drawRow(frame, r, cursor);
    }
    last = frame;
    lastCursor = cursor;
    follow();
    if (pan) fitPart(contentPart(last, cursor));
  }

  // Keys and clicks that come before the program takes input (while it loads,
  // under the first screen the page came with, or between two runs): kept, and
  // handed over in turn once it does, as if they came just then.
  let ready = false;
  let early = [];
  function whenReady(send) {
    if (ready) return send();
    early.push(send);
    return false;
  }
  function programReady() {
    ready = true;
    // Once the program has gone back to the page: not from inside its own call.
    queueMicrotask(() => {
      const waiting = early;
      early = [];
      for (const send of waiting) send();
    });
  }

  // ---- What the game says it shows ----

  // The game's numbering of its phases, refusals and endings.
  const PHASES = ['title', 'menu', 'entry', 'board', 'ended'];
  const REFUSALS = [[], ['Redo from start.'], ['Overflow.', 'Redo from start.']];
  const ENDINGS = ['won', 'lost', 'left', 'broken', 'interrupted'];

  // The last status the game told, and what of it has been said.
  let told = null;
  let said = {phase: null, asked: 0, flags: 0};

  function announce(words) {
    // The same words twice are still said twice.
    say.textContent = say.textContent === words ? words + '\u00a0' : words;
  }

  // The menu's lines, as the screen shows them.
  function menuWords() {
    const lines = [];
    for (let r = 0; r < 5; r++) {
      let line = '';
      for (let c = 0; c < COLS; c++) line += String.fromCharCode(last[2 * (r * COLS + c)]);
      lines.push(line.trim());
    }
    return lines.join('. ') + '.';
  }

  // Says what changed, once the screen that shows it is drawn.
  function follow() {
    if (!told) return;
    const phase = PHASES[told.phase];
    const before = said.phase;
    if (phase === 'menu' && before !== 'menu') {
      announce(menuWords());
    } else if (phase === 'entry' && told.asked !== said.asked) {
      announce([...REFUSALS[told.refusal], told.question].join(' '));
    } else if (phase === 'board' && before !== 'board') {
      announce(`A board of ${told.board.width} by ${told.board.height} cells, all covered; the cursor on the top left one.`);
    } else if (phase === 'board' && told.flags !== said.flags) {
      announce(told.flags === 1 ? '1 flag' : `${told.flags} flags`);
    } else if (phase === 'ended' && before !== 'ended') {
      const ending = ENDINGS[told.ending];
      if (ending === 'won') announce('you win');
      if (ending === 'lost') announce('A mine: the game is lost. Every mine is shown as @.');
    }
    said = {phase, asked: told.asked, flags: told.flags};
  }

  // ---- Size and place of the screen ----

  let pan = false;
  let part = {top: 0, left: 0, rows: ROWS, cols: COLS};

  // The rows and columns that show anything, and the text cursor.
  function contentPart(frame, cursor) {
    let top = ROWS;
    let bottom = -1;
    let left = COLS;
    let right = -1;
    for (let at = 0; at < CELLS; at++) {
      const ch = frame[2 * at];
      if ((ch === 32 || ch === 0) && !(frame[2 * at + 1] & 0x70) && at !== cursor) continue;
      const r = Math.floor(at / COLS);
      const c = at % COLS;
      top = Math.min(top, r);
      bottom = Math.max(bottom, r);
      left = Math.min(left, c);
      right = Math.max(right, c);
    }
    if (bottom < 0) return {top: 0, left: 0, rows: ROWS, cols: COLS};
    const widen = (from, to, least, most) => {
      const extra = Math.max(0, least - (to - from + 1));
      from = Math.max(0, Math.min(from - Math.floor(extra / 2), most - Math.max(least, to - from + 1)));
      return [from, Math.min(most, Math.max(to - from + 1, least))];
    };
    const [rowFrom, rowCount] = widen(top, bottom, MIN_PART_ROWS, ROWS);
    const [colFrom, colCount] = widen(left, right, MIN_PART_COLS, COLS);
    return {top: rowFrom, left: colFrom, rows: rowCount, cols: colCount};
  }

  function fitPart(next) {
    if (next.top === part.top && next.left === part.left && next.rows === part.rows && next.cols === part.cols) return;
    part = next;
    layout();
  }

  function layout() {
    const width = gameBox.clientWidth;
    const height = gameBox.clientHeight;
    if (!width || !height) return;
    const whole = Math.min(width / COLS, height / (ROWS * CELL_ASPECT));
    const wasPan = pan;
    pan = touchScreen.matches && height > width && whole < MIN_CELL_PX;
    if (pan && !wasPan && last) part = contentPart(last, lastCursor);
    const shown = pan ? part : {top: 0, left: 0, rows: ROWS, cols: COLS};
    // In whole layout units (1/64 px), so that rounding never makes the screen outgrow its room.
    const cell = Math.floor(64 * (pan ? Math.min(width / shown.cols, height / (shown.rows * CELL_ASPECT), MAX_CELL_PX)
                                      : whole)) / 64;
    screen.style.setProperty('--cell-width', `${cell}px`);
    screen.style.setProperty('--cell-height', `${cell * CELL_ASPECT}px`);
    view.style.width = `${shown.cols * cell}px`;
    view.style.height = `${shown.rows * cell * CELL_ASPECT}px`;
    screen.style.transform = pan ? `translate(${-shown.left * cell}px, ${-shown.top * cell * CELL_ASPECT}px)` : '';
    view.style.visibility = 'visible';
  }

  // ---- Keys ----

  function codeOf(key) {
    if (/^[0-9]$/.test(key)) return 'Digit' + key;
    if (/^[a-z]$/.test(key)) return 'Key' + key.toUpperCase();
    return key === ' ' ? 'Space' : key;
  }

  // Hands a key to the game as a typed one; whether the game took it.
  function sendKey(key, code, modifiers) {
    const instance = game;
    if (!instance) return false;
    return whenReady(() => {
      const fields = instance._qolt_key_fields();
      instance.stringToUTF8(key, fields, 64);
      instance.stringToUTF8(code, fields + 64, 64);
      return instance._qolt_key_down(modifiers) !== 0;
    });
  }

  window.addEventListener('keydown', (event) => {
    // Tab moves to the page's controls, and a control keeps its own keys.
    if (event.key === 'Tab' || event.isComposing) return;
    const target = event.target;
    if (target !== gameBox && target !== document.body && target !== document.documentElement) return;
    const modifiers = (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) |
                      (event.altKey ? 4 : 0) | (event.metaKey ? 8 : 0);
    if (sendKey(event.key, event.code, modifiers)) event.preventDefault();
  });

  pad.addEventListener('click', (event) => {
    const button = event.target.closest('button[data-key]');
    if (!button) return;
    sendKey(button.dataset.key, codeOf(button.dataset.key), 0);
    // A tap leaves the keyboard's focus with the game; Tab and Enter keep it on the key.
    if (event.detail > 0) gameBox.focus({preventScroll: true});
  });

  // ---- Taps and clicks on the screen ----

  function cellAt(event) {
    const box = view.getBoundingClientRect();
    if (event.clientX < box.left || event.clientX >= box.right || event.clientY < box.top || event.clientY >= box.bottom)
      return null;
    const at = screen.getBoundingClientRect();
    const row = Math.floor((event.clientY - at.top) / (at.height / ROWS)) + 1;
    const col = Math.floor((event.clientX - at.left) / (at.width / COLS)) + 1;
    return row >= 1 && row <= ROWS && col >= 1 && col <= COLS ? {row, col} : null;
  }

  const LEFT = 1;
  const RIGHT = 3;

  // A button pressed on a cell, or a finger on it; `count` is the browser's count of
  // quick clicks in one place. What it does is the game's to say.
  function sendClick(button, cell, count, touch) {
    const instance = game;
    if (!instance) return;
    whenReady(() => instance._qolt_click(button, cell.row, cell.col, 1, Math.max(1, count), touch ? 1 : 0));
  }

  gameBox.addEventListener('click', (event) => {
    const cell = cellAt(event);
    if (cell) sendClick(LEFT, cell, event.detail, event.pointerType !== 'mouse');
  });
  gameBox.addEventListener('contextmenu', (event) => {
    event.preventDefault();
    const cell = cellAt(event);
    if (cell && event.pointerType === 'mouse') sendClick(RIGHT, cell, 1, false);
  });

  // ---- Runs ----

  function gameOver() {
    ended = game;
    game = null;
    ready = false;
    early = [];
    status.hidden = false;
    announce('The game is over.');
    again.focus();
  }

  function start() {
    status.hidden = true;
    // The first run takes over the screen the page came with; a later one draws it anew.
    if (ended) last = null;
    ready = false;
    told = null;
    said = {phase: null, asked: 0, flags: 0};
    // Keys reach the game from the page itself; after a run, from the game's box.
    if (document.activeElement === again) gameBox.focus({preventScroll: true});
    if (ended && ended.qoltNewGame) {
      game = ended;
      ended = null;
      game.qoltNewGame();
      return;
    }
    const instance = {qoltPresent: present, qoltGameOver: gameOver, qoltReady: programReady,
                      qoltStatus: (status) => { told = status; }};
    instance.instantiateWasm = (imports, receive) => {
      compiled.then((module) => WebAssembly.instantiate(module, imports))
        .then((made) => receive(made))
        .catch((error) => {
          console.error('qolt did not start:', error);
          gameOver();
        });
      return {};
    };
    // Keys that come before the program runs wait for it.
    game = instance;
    programRun.then(() => {
      if (typeof createQolt !== 'function') {
        game = null;
        status.textContent = 'The game could not be loaded.';
        status.hidden = false;
        return;
      }
      createQolt(instance).catch((error) => {
        console.error('qolt did not start:', error);
        gameOver();
      });
    });
  }

  function showPad(shown) {
    document.body.classList.toggle('pad-shown', shown);
    document.body.classList.toggle('pad-hidden', !shown);
    keysButton.setAttribute('aria-expanded', String(shown));
    layout();
  }
  keysButton.addEventListener('click', () => showPad(getComputedStyle(pad).display === 'none'));
  keysButton.setAttribute('aria-expanded', String(getComputedStyle(pad).display !== 'none'));
  again.addEventListener('click', start);
  new ResizeObserver(layout).observe(gameBox);
  touchScreen.addEventListener('change', layout);
  layout();

  // Kept on the device from the first visit, so that the page loads and plays offline.
  if ('serviceWorker' in navigator && window.isSecureContext) {
    window.addEventListener('load', () => {
      navigator.serviceWorker.register('sw.js').catch((error) => console.warn('qolt: not kept offline:', error));
    });
  }

  // The program's WebAssembly is asked for once the first screen is painted, so
  // that fetching and compiling it never hold that paint up. A page opened out
  // of sight paints nothing: it asks at once.
  function painted() {
    return new Promise((resolve) => {
      if (document.visibilityState !== 'visible') {
        resolve();
        return;
      }
      document.addEventListener('visibilitychange', resolve, {once: true});
      requestAnimationFrame(() => {
        const next = new MessageChannel();
        next.port1.onmessage = resolve;
        next.port2.postMessage(null);
      });
    });
  }
  const shown = painted();
  const compiled = shown
    .then(() => WebAssembly.compileStreaming(fetch('qolt.wasm')))
    .catch(() => fetch('qolt.wasm').then((response) => response.arrayBuffer()).then((bytes) => WebAssembly.compile(bytes)));
  // The program's script, when the page holds it as text, is run after that paint too.
  const programRun = shown.then(() => {
    const text = document.getElementById('program');
    if (!text || typeof createQolt === 'function') return;
    const script = document.createElement('script');
    script.textContent = text.textContent;
    document.body.append(script);
  });

  // The program's script comes after this one.
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start, {once: true});
  else start();
})();
