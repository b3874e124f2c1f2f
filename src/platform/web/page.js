// The page around the game: draws the frames the game hands over, passes key
// events, on-screen keys and clicks in, tells a screen reader what changed,
// and offers a new run when one ends.
'use strict';
(function () {
  const markup = qoltScreenMarkup;
  const {ROWS, COLS, CELLS} = markup;
  const BLINK_MS = 457;
  // A cell's height to its width on the PC's 4:3 screen; a touch screen may
  // squeeze a board's cells down to the least, a terminal's usual 1:2, to show
  // it whole.
  const CELL_ASPECT = 2.4;
  const LEAST_ASPECT = 2;
  // A touch screen too small for the whole screen in cells this wide shows a
  // part of it: the part that holds something, or the board, whole when it
  // fits in cells this wide and around the cursor when it does not; in cells
  // no wider than the largest.
  const MIN_CELL_PX = 12;
  const MAX_CELL_PX = 28;
  const MIN_PART_COLS = 20;
  const MIN_PART_ROWS = 8;
  // The least share of the window's size the screen keeps beside the page's
  // controls; below it, zoomed in, the screen takes the window.
  const LEAST_SHARE = 0.9;
  // How long the on-screen Escape waits for its second tap.
  const LEAVE_MS = 3000;

  const gameBox = document.getElementById('game');
  const view = document.getElementById('view');
  const screen = document.getElementById('screen');
  const say = document.getElementById('say');
  const pad = document.getElementById('pad');
  const footer = document.querySelector('footer');
  const ending = document.getElementById('ending');
  const status = document.getElementById('status');
  const outcome = document.getElementById('outcome');
  const again = document.getElementById('again');
  const keysButton = document.getElementById('keys');
  const escapeKey = document.getElementById('pad-escape');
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
    if (partShown) place();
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
      const words = endingWords(ENDINGS[told.ending]);
      if (words) {
        // Said, and shown in place of the help while the game waits for its last key.
        announce(words);
        ending.textContent = words;
        ending.hidden = false;
        document.body.classList.add('ending');
      }
    }
    if (phase !== said.phase && !escapeLeaves()) disarmEscape();
    said = {phase, asked: told.asked, flags: told.flags};
  }

  // A press is a tap on a touch screen, a click elsewhere.
  const press = () => (touchScreen.matches ? 'tap' : 'click');

  // What the page says of a game won or lost, while the game waits for the key that ends it.
  function endingWords(how) {
    const next = `A ${press()} on the screen or any key ends the game.`;
    if (how === 'won') return `You win! ${next}`;
    if (how === 'lost') return `A mine went off: the game is lost. Every mine is shown as @. ${next}`;
    return null;
  }

  // What the page says once the run is over, and what comes next.
  function outcomeWords(how) {
    const over = {won: 'You won the game.', lost: 'You lost the game.', left: 'You left the game.',
                  broken: 'The game was broken off.', interrupted: 'The game was interrupted.'}[how] ||
                 'The game is over.';
    const next = touchScreen.matches ? 'Tap New game to play again.' : 'Enter or a click on New game plays again.';
    return `${over} ${next}`;
  }

  // Whether any press counts as a key: at the title and once a game is won or lost.
  function anyPressCounts() {
    if (!told) return true;
    const phase = PHASES[told.phase];
    return phase === 'title' || (phase === 'ended' && endingWords(ENDINGS[told.ending]) !== null);
  }

  // ---- Size and place of the screen ----

  const WHOLE = {top: 0, left: 0, rows: ROWS, cols: COLS};
  let room = null;        // the room for the screen in the game's box, in px
  let partShown = false;  // a part of the screen in sight, larger, rather than all of it
  let inSight = null;     // the part in sight, its cells' size, and whether it follows the cursor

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
    if (bottom < 0) return WHOLE;
    const widen = (from, to, least, most) => {
      const extra = Math.max(0, least - (to - from + 1));
      from = Math.max(0, Math.min(from - Math.floor(extra / 2), most - Math.max(least, to - from + 1)));
      return [from, Math.min(most, Math.max(to - from + 1, least))];
    };
    const [rowFrom, rowCount] = widen(top, bottom, MIN_PART_ROWS, ROWS);
    const [colFrom, colCount] = widen(left, right, MIN_PART_COLS, COLS);
    return {top: rowFrom, left: colFrom, rows: rowCount, cols: colCount};
  }

  const span = (a, b) => {
    const top = Math.min(a.top, b.top);
    const left = Math.min(a.left, b.left);
    return {top, left, rows: Math.max(a.top + a.rows, b.top + b.rows) - top,
            cols: Math.max(a.left + a.cols, b.left + b.cols) - left};
  };
  const clamp = (value, least, most) => Math.max(least, Math.min(most, value));
  // In whole layout units (1/64 px), so that rounding never makes the screen outgrow its room.
  const units = (px) => Math.floor(64 * px) / 64;

  // What a part of the screen should show, from what the game says it shows: in
  // play and at the end the board (with "you win", on the row below the cursor,
  // when it is there), and the cursor's cell in it; before it, the part that
  // holds something.
  function wanted() {
    const phase = told ? PHASES[told.phase] : 'title';
    if ((phase === 'board' || phase === 'ended') && told.board.width > 0) {
      const {row, col, width, height} = told.board;
      const board = {top: row - 1, left: col - 1, rows: height, cols: width};
      const cursor = {row: board.top + clamp(told.cursor.y, 1, height) - 1,
                      col: board.left + clamp(told.cursor.x, 1, width) - 1};
      const areas = [board];
      if (phase === 'ended' && ENDINGS[told.ending] === 'won' && cursor.row + 1 < ROWS)
        areas.unshift(span(board, {top: cursor.row + 1, left: 0, rows: 1, cols: 'you win'.length}));
      return {areas, board, cursor};
    }
    // Between two runs, before the next one draws, what was in sight stays.
    const content = last ? contentPart(last, lastCursor) : (inSight ? inSight.part : WHOLE);
    return {areas: [content], board: null, cursor: null};
  }

  // The part to show in a room of `width` x `height` px, and its cells' width and height.
  function partFor(width, height) {
    const {areas, board, cursor} = wanted();
    for (const area of areas) {
      const cell = Math.min(width / area.cols, height / (area.rows * CELL_ASPECT), MAX_CELL_PX);
      if (!board || cell >= MIN_CELL_PX) return {part: area, cell: units(cell), tall: units(cell * CELL_ASPECT)};
    }
    // A board too large to show whole in legible cells of the screen's proportions:
    // in cells squeezed as far as it takes to show all its rows, and no further,
    // the part of it around the cursor, moved only as far as keeps the cursor a few
    // cells from its edges.
    const cell = MIN_CELL_PX;
    const tall = units(clamp(height / board.rows, cell * LEAST_ASPECT, cell * CELL_ASPECT));
    const cols = Math.min(board.cols, Math.max(1, Math.floor(width / cell)));
    const rows = Math.min(board.rows, Math.max(1, Math.floor(height / tall)));
    const before = inSight && inSight.follows ? inSight.part : null;
    const place = (from, count, start, total, at) => {
      const margin = Math.min(3, Math.floor((count - 1) / 4));
      let first = before ? from : start;
      first = Math.min(first, at - margin);
      first = Math.max(first, at + margin - count + 1);
      return clamp(first, start, start + total - count);
    };
    return {part: {top: place(before ? before.top : 0, rows, board.top, board.rows, cursor.row),
                   left: place(before ? before.left : 0, cols, board.left, board.cols, cursor.col),
                   rows, cols},
            cell, tall, follows: true};
  }

  function layout() {
    // Zoomed in (or in a short window), the line below would leave the screen
    // much less than the window holds: the screen then takes the window, and the
    // page scrolls to what follows it. Never on a touch screen, whose keys stay in sight.
    const root = document.documentElement;
    // The game box's padding: the room kept around the screen for its focus ring.
    const ring = 2 * parseFloat(getComputedStyle(gameBox).paddingTop);
    if (!touchScreen.matches) {
      const most = Math.min((window.innerWidth - ring) / COLS, (window.innerHeight - ring) / (ROWS * CELL_ASPECT));
      const above = window.innerHeight - footer.offsetHeight - ring;
      const beside = Math.min((window.innerWidth - ring) / COLS, above / (ROWS * CELL_ASPECT));
      root.classList.toggle('tall', beside < LEAST_SHARE * most);
    } else {
      root.classList.remove('tall');
    }
    room = {width: gameBox.clientWidth - ring, height: gameBox.clientHeight - ring};
    place();
  }

  // Shows the part that the room and what the game shows call for; a new frame
  // calls for it again without measuring the room anew.
  function place() {
    const {width, height} = room;
    if (width <= 0 || height <= 0) return;
    const whole = Math.min(width / COLS, height / (ROWS * CELL_ASPECT));
    partShown = touchScreen.matches && whole < MIN_CELL_PX;
    const next = partShown ? partFor(width, height)
                           : {part: WHOLE, cell: units(whole), tall: units(whole * CELL_ASPECT)};
    if (inSight && next.cell === inSight.cell && next.tall === inSight.tall && next.part.top === inSight.part.top &&
        next.part.left === inSight.part.left && next.part.rows === inSight.part.rows &&
        next.part.cols === inSight.part.cols) return;
    inSight = next;
    const {part, cell, tall} = next;
    screen.style.setProperty('--cell-width', `${cell}px`);
    screen.style.setProperty('--cell-height', `${tall}px`);
    view.style.width = `${part.cols * cell}px`;
    view.style.height = `${part.rows * tall}px`;
    screen.style.transform = partShown ? `translate(${-part.left * cell}px, ${-part.top * tall}px)` : '';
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
    disarmEscape();
    if (sendKey(event.key, event.code, modifiers)) event.preventDefault();
  });

  // The on-screen Escape, the widest key and right under Backspace and Enter, is
  // easy to hit by mistake: where it leaves (the menu, the board) it does so at a
  // second tap that follows within LEAVE_MS. The keyboard's Escape is as ever.
  let armed = 0;  // the timer that gives up waiting for the second tap
  const ESCAPE_TEXT = escapeKey.textContent;
  function escapeLeaves() {
    const phase = told && PHASES[told.phase];
    return phase === 'menu' || phase === 'board';
  }
  function armEscape() {
    escapeKey.textContent = 'Tap again to leave';
    escapeKey.classList.add('armed');
    announce(`Escape leaves the game at a second tap, within ${LEAVE_MS / 1000} seconds.`);
    armed = setTimeout(disarmEscape, LEAVE_MS);
  }
  function disarmEscape() {
    if (!armed) return;
    clearTimeout(armed);
    armed = 0;
    escapeKey.textContent = ESCAPE_TEXT;
    escapeKey.classList.remove('armed');
  }

  pad.addEventListener('click', (event) => {
    const button = event.target.closest('button[data-key]');
    if (!button) return;
    // A tap leaves the keyboard's focus with the game; Tab and Enter keep it on the key.
    if (event.detail > 0) gameBox.focus({preventScroll: true});
    if (button === escapeKey && !armed && escapeLeaves()) {
      armEscape();
      return;
    }
    disarmEscape();
    sendKey(button.dataset.key, codeOf(button.dataset.key), 0);
  });

  // ---- Taps and clicks on the screen ----

  // The screen cell under a press, through the part's offset and scale, or null when
  // the press is beside the part in sight; with `nearest`, the cell in sight nearest it.
  function cellAt(event, nearest) {
    const box = view.getBoundingClientRect();
    let x = event.clientX;
    let y = event.clientY;
    const inside = x >= box.left && x < box.right && y >= box.top && y < box.bottom;
    if (!inside && !nearest) return null;
    x = clamp(x, box.left, box.right - 0.5);
    y = clamp(y, box.top, box.bottom - 0.5);
    const at = screen.getBoundingClientRect();
    const row = Math.floor((y - at.top) / (at.height / ROWS)) + 1;
    const col = Math.floor((x - at.left) / (at.width / COLS)) + 1;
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
    // Where any press counts as a key, one anywhere on the game's box does.
    const cell = cellAt(event, anyPressCounts());
    if (!cell) return;
    disarmEscape();
    sendClick(LEFT, cell, event.detail, event.pointerType !== 'mouse');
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
    disarmEscape();
    const words = outcomeWords(told && PHASES[told.phase] === 'ended' ? ENDINGS[told.ending] : null);
    outcome.textContent = words;
    ending.hidden = true;
    document.body.classList.remove('ending');
    document.body.classList.add('over');
    status.hidden = false;
    announce(words);
    again.focus();
  }

  function start() {
    status.hidden = true;
    ending.hidden = true;
    document.body.classList.remove('ending', 'over');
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
    // Below a screen that takes the window, the keys asked for are scrolled to.
    if (shown && document.documentElement.classList.contains('tall')) pad.scrollIntoView({block: 'nearest'});
  }
  keysButton.addEventListener('click', () => showPad(getComputedStyle(pad).display === 'none'));
  keysButton.setAttribute('aria-expanded', String(getComputedStyle(pad).display !== 'none'));
  again.addEventListener('click', start);
  const resized = new ResizeObserver(layout);
  resized.observe(gameBox);
  resized.observe(footer);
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
