// xterm.js in headless chromium, joined to a pty by the websocket at argv[2]: the terminal
// of VS Code and of most web IDEs, as the other X terminals of the matrix are driven.
// Commands come on standard input, one JSON object a line; each is answered on standard
// output with one line: {"ok": ...} or {"error": "..."}.
//   {"keys": ["a", "Alt+1", ...], "delay": ms}  key presses, as DevTools key events
//   {"type": "text"}                            the characters of text, one key each
//   {"resize": [cols, rows]}                    the terminal's size in cells
//   {"shot": "/path.png"}                       a screenshot of the page
// Needs NODE_PATH to hold the web tests' node_modules (@xterm/xterm); chromium comes from
// the web tests' harness.
'use strict';
const fs = require('fs');
const path = require('path');
const readline = require('readline');
const {launch} = require('../src/platform/web/test/harness.js');

const [socketUrl, colsArg, rowsArg] = process.argv.slice(2);
const xtermDir = path.dirname(require.resolve('@xterm/xterm/package.json'));
const XTERM_VERSION = require('@xterm/xterm/package.json').version;

const PAGE = `<!doctype html><html><head><meta charset="utf-8"><style>
${fs.readFileSync(path.join(xtermDir, 'css', 'xterm.css'), 'utf8')}
html, body { margin: 0; background: #000; }
</style></head><body><div id="terminal"></div>
<script>${fs.readFileSync(path.join(xtermDir, 'lib', 'xterm.js'), 'utf8')}</script>
</body></html>`;

async function main() {
  const say = (value) => process.stdout.write(JSON.stringify(value) + '\n');
  const launched = await launch({viewport: {width: 1280, height: 800}});
  if (!launched.browser) {
    say({error: `cannot start: ${launched.reason}`});
    return;
  }
  const {browser} = launched;
  const close = () => launched.close().catch(() => {});
  process.on('SIGTERM', () => close().then(() => process.exit(0)));
  try {
    const page = await browser.newPage();
    await page.setContent(PAGE);
    // At 15 px the browser's antialiasing leaves stems of "r" and "m" no pixel of full ink.
    // Without QOLT_XTERMJS_FONT, xterm.js's own default family.
    const options = {fontFamily: process.env.QOLT_XTERMJS_FONT || 'courier-new, courier, monospace',
                     fontSize: 20};
    if (colsArg) Object.assign(options, {cols: Number(colsArg), rows: Number(rowsArg)});
    await page.evaluate(async (url, options) => {
      await document.fonts.load(`${options.fontSize}px ${options.fontFamily}`);
      // A font's advance is seldom a whole number of pixels (DejaVu Sans Mono's at 20 px is
      // 12.04): the spacing takes the fraction away, so that every cell of a screenshot
      // starts on a whole pixel, as in the X terminals.
      const context = document.createElement('canvas').getContext('2d');
      context.font = `${options.fontSize}px ${options.fontFamily}`;
      const advance = context.measureText('W').width;
      options.letterSpacing = Math.round(advance) - advance;
      const term = new window.Terminal(options);
      term.open(document.getElementById('terminal'));
      term.focus();
      const socket = new WebSocket(url);
      socket.binaryType = 'arraybuffer';
      const sendSize = () => socket.send(JSON.stringify({cols: term.cols, rows: term.rows}));
      await new Promise((resolve, reject) => {
        socket.onopen = resolve;
        socket.onerror = () => reject(new Error('the bridge did not answer'));
      });
      socket.onmessage = (event) => term.write(new Uint8Array(event.data));
      term.onData((data) => socket.send(new TextEncoder().encode(data)));
      term.onResize(sendSize);
      sendSize();
      window.qoltTerminal = term;
    }, socketUrl, options);
    say({ok: `xterm.js ${XTERM_VERSION}, ${await browser.version()}`});
  } catch (error) {
    say({error: `cannot start: ${error.message.split('\n')[0]}`});
    await close();
    return;
  }
  const page = (await browser.pages()).at(-1);
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  const press = async (name) => {
    const parts = name.split('+');
    const key = parts.pop();
    for (const modifier of parts) await page.keyboard.down(modifier);
    await page.keyboard.press(key);
    for (const modifier of parts.reverse()) await page.keyboard.up(modifier);
  };
  for await (const line of readline.createInterface({input: process.stdin})) {
    if (!line.trim()) continue;
    const command = JSON.parse(line);
    try {
      if (command.keys) {
        for (const name of command.keys) {
          await press(name);
          await sleep(command.delay ?? 70);
        }
        say({ok: true});
      } else if (command.type !== undefined) {
        for (const ch of command.type) {
          await page.keyboard.press(ch === ' ' ? 'Space' : ch);
          await sleep(70);
        }
        say({ok: true});
      } else if (command.resize) {
        await page.evaluate(([cols, rows]) => window.qoltTerminal.resize(cols, rows),
                            command.resize);
        say({ok: true});
      } else if (command.shot) {
        await page.screenshot({path: command.shot, type: 'png'});
        say({ok: true});
      } else {
        say({error: `unknown command ${line}`});
      }
    } catch (error) {
      say({error: error.message});
    }
  }
  await close();
}

main();
