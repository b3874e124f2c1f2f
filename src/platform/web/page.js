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
  const COLUMN_OFFSET = 5;
  const RED = 4;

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
    follow(last, cursor);
    if (pan) fitPart(contentPart(last, cursor));
    handOverEarly();
  }

  // Keys and clicks that came while the program was still loading, under the
  // first screen the page came with: handed over in turn once the program has
  // drawn, as if they came just then.
  let early = [];
  function handOverEarly() {
    const waiting = early;
    early = [];
    for (const send of waiting) send();
  }

  // ---- What the screen shows, read back from its cells ----

  const text = (frame, r) => {
    let line = '';
    for (let c = 0; c < COLS; c++) line += String.fromCharCode(frame[2 * (r * COLS + c)]);
    return line;
  };
  const fg = (frame, r, c) => frame[2 * (r * COLS + c) + 1] & 31;
  const BOARD_GLYPHS = new Set(['#', '*', ' ', '\u2588', '1', '2', '3', '4', '5', '6', '7', '8']);

  // The board as the page knows it: its size, read when it is drawn covered.
  let board = null;

  // The board cell (x, y) the red cursor is on, or null.
  function boardCursor(frame) {
    if (!board) return null;
    let found = null;
    for (let y = 1; y <= board.height; y++) {
      for (let x = 1; x <= board.width; x++) {
        const r = y - 1;
        const c = x + COLUMN_OFFSET - 1;
        if (fg(frame, r, c) !== RED) continue;
        if (!BOARD_GLYPHS.has(String.fromCharCode(frame[2 * (r * COLS + c)])) || found) return null;
        found = {x, y};
      }
    }
    return found;
  }

  function coveredBoard(all) {
    let width = 0;
    while (width + COLUMN_OFFSET < COLS && all[0][COLUMN_OFFSET + width] === '#') width++;
    let height = 0;
    while (height < ROWS && all[height][COLUMN_OFFSET] === '#') height++;
    return width > 1 && height > 1 ? {width, height} : null;
  }

  function phase(frame, cursor) {
    const all = Array.from({length: ROWS}, (_, r) => text(frame, r));
    if (cursor >= 0) return {name: 'entry', all};
    if (all[22].includes('by orlenk')) return {name: 'title', all};
    if (all[0].trim() === 'Select your difficulty level' && !board) return {name: 'menu', all};
    if (board && all.some((row) => row.includes('@'))) return {name: 'lost', all};
    if (board && all.some((row) => row.startsWith('you win'))) return {name: 'won', all};
    if (!board) board = coveredBoard(all);
    if (board) return {name: 'play', all};
    return {name: 'other', all};
  }

  let seen = {name: null, prompt: null, flags: 0};

  function announce(words) {
    // The same words twice are still said twice.
    say.textContent = say.textContent === words ? words + '\u00a0' : words;
  }

  function follow(frame, cursor) {
    const now = phase(frame, cursor);
    const before = seen.name;
    seen.name = now.name;
    if (now.name === 'menu' && before !== 'menu') {
      announce(now.all.slice(0, 5).map((row) => row.trim()).join('. ') + '.');
    } else if (now.name === 'entry') {
      // A question is new when its row, or what stands above it, changed.
      const r = Math.floor(cursor / COLS);
      const row = now.all[r];
      const prompt = row.slice(0, cursor % COLS);
      if (!/= $/.test(prompt)) return;
      const key = `${r}|${prompt}|${r > 0 ? now.all[r - 1] : ''}|${r > 1 ? now.all[r - 2] : ''}`;
      if (key === seen.prompt) return;
      seen.prompt = key;
      // A refusal stands just above the question it asks again.
      const above = (n) => (r - n >= 0 ? now.all[r - n].trim() : '');
      const refused = [];
      if (above(1) === 'Redo from start') {
        if (above(2) === 'Overflow') refused.push('Overflow.');
        refused.push('Redo from start.');
      }
      announce([...refused, prompt.trim()].join(' '));
    } else if (now.name === 'play') {
      let flags = 0;
      for (let y = 0; y < board.height; y++)
        for (let x = 0; x < board.width; x++) if (now.all[y][COLUMN_OFFSET + x] === '*') flags++;
      if (before !== 'play') {
        announce(`A board of ${board.width} by ${board.height} cells, all covered; the cursor on the top left one.`);
      } else if (flags !== seen.flags) {
        announce(flags === 1 ? '1 flag' : `${flags} flags`);
      }
      seen.flags = flags;
    } else if (now.name === 'won' && before !== 'won') {
      announce('you win');
    } else if (now.name === 'lost' && before !== 'lost') {
      announce('A mine: the game is lost. Every mine is shown as @.');
    }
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
    if (!instance._qolt_key_down) {
      early.push(() => sendKey(key, code, modifiers));
      return false;
    }
    try {
      const fields = instance._qolt_key_fields();
      instance.stringToUTF8(key, fields, 64);
      instance.stringToUTF8(code, fields + 64, 64);
      return instance._qolt_key_down(modifiers) !== 0;
    } catch (error) {
      console.error('qolt: key not delivered:', error);
      return false;
    }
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

  function sendClick(button, cell) {
    const instance = game;
    if (instance && !instance._qolt_click) early.push(() => sendClick(button, cell));
    else if (instance) instance._qolt_click(button, cell.row, cell.col);
  }

  // The mouse's buttons go to the game as clicks, which it reads as a terminal's.
  // A tap on the board only moves the cursor there, by the same moves a player
  // would type; elsewhere a tap is a left click (a menu line, a key at the title
  // and at the end).
  function tapped(cell) {
    if (!last || !game) return;
    const x = cell.col - COLUMN_OFFSET;
    const y = cell.row;
    if (seen.name === 'play' && x >= 1 && x <= board.width && y >= 1 && y <= board.height) {
      const from = boardCursor(last);
      if (!from) return;
      for (let i = from.x; i < x; i++) sendKey('d', 'KeyD', 0);
      for (let i = from.x; i > x; i--) sendKey('a', 'KeyA', 0);
      for (let i = from.y; i < y; i++) sendKey('s', 'KeyS', 0);
      for (let i = from.y; i > y; i--) sendKey('w', 'KeyW', 0);
    } else {
      sendClick(LEFT, cell);
    }
  }

  gameBox.addEventListener('click', (event) => {
    const cell = cellAt(event);
    if (!cell) return;
    if (event.pointerType === 'mouse') sendClick(LEFT, cell);
    else tapped(cell);
  });
  gameBox.addEventListener('contextmenu', (event) => {
    event.preventDefault();
    const cell = cellAt(event);
    if (cell && event.pointerType === 'mouse') sendClick(RIGHT, cell);
  });

  // ---- Runs ----

  function gameOver() {
    ended = game;
    game = null;
    early = [];
    status.hidden = false;
    announce('The game is over.');
    again.focus();
  }

  function start() {
    status.hidden = true;
    // The first run takes over the screen the page came with; a later one draws it anew.
    if (ended) last = null;
    board = null;
    seen = {name: null, prompt: null, flags: 0};
    // Keys reach the game from the page itself; after a run, from the game's box.
    if (document.activeElement === again) gameBox.focus({preventScroll: true});
    if (ended && ended.qoltNewGame) {
      game = ended;
      ended = null;
      game.qoltNewGame();
      return;
    }
    const instance = {qoltPresent: present, qoltGameOver: gameOver};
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
