"""The real qolt on a pseudo-terminal, seen through a real terminal emulator (pyte).

The pty driver's reader thread feeds every byte that qolt writes to a pyte screen and
keeps a raw log with the time each chunk arrived. Every wait has a timeout, and a qolt
still running when a test ends is killed, so a hung game fails its test instead of
hanging the suite.
"""
import collections
import glob
import os
import sys
import time
import unittest

import pyte
from pyte import modes as pyte_modes

from e2e import pty_driver

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(HERE)

# The game's palette numbers for the emulator's colour names (bright ones add 8).
PALETTE = {"black": 0, "blue": 1, "green": 2, "cyan": 3, "red": 4, "magenta": 5,
           "brown": 6, "white": 7}
RED, BRIGHT_WHITE, LIGHT_GREY = 4, 15, 7
COLUMN_OFFSET = 5

# Alternate-screen switches a terminal game must never send here.
ALTERNATE_SCREEN = (b"\x1b[?1049h", b"\x1b[?1047h", b"\x1b[?47h")

# Mouse button reporting and its SGR form, as pyte keeps private modes (shifted by 5).
MOUSE_MODES = (1000 << 5, 1006 << 5)
LEFT, MIDDLE, RIGHT = 0, 1, 2


def qolt_binary():
    path = os.path.abspath(os.environ.get("QOLT_BIN") or os.path.join(REPO, "build", "qolt"))
    if not os.access(path, os.X_OK):
        raise RuntimeError(f"no qolt executable at {path}: build it and set QOLT_BIN")
    return path


# xterm's entry without the repeat command, which pyte does not know.
TERM = "xterm-xfree86"


def game_environment(fake_time=None, locale="C.UTF-8", term=TERM):
    """What qolt runs with: the locale `locale` (UTF-8 unless told), the terminal `term`, and
    with `fake_time` ("HH:MM:SS") a fixed time of day, so that the mines repeat from run to
    run."""
    env = {k: v for k, v in os.environ.items() if not k.startswith(("LC_", "FAKETIME"))}
    # PYTHONCOERCECLOCALE=0: under the C locale the Python wrapper that starts qolt would
    # otherwise set LC_CTYPE=C.UTF-8 for itself and hand it on.
    env.update(LANG=locale, TERM=term, TZ="UTC", PYTHONCOERCECLOCALE="0")
    env.pop("LD_PRELOAD", None)
    if fake_time is not None:
        # The library itself: the faketime command would stand between us and qolt's pid.
        found = glob.glob("/usr/lib/*/faketime/libfaketime.so.1")
        if not found:
            raise RuntimeError("libfaketime not found: install Debian's faketime")
        env.update(LD_PRELOAD=found[0], FAKETIME=f"@2026-01-01 {fake_time}",
                   FAKETIME_DONT_FAKE_MONOTONIC="1")
    return env


_PyteChar = pyte.screens.Char


class EmulatorChar(collections.namedtuple("EmulatorChar",
                                          _PyteChar._fields + ("blink", "bright", "bright_bg"))):
    __slots__ = ()

    def __new__(cls, data, fg="default", bg="default", bold=False, italics=False,
                underscore=False, strikethrough=False, reverse=False, blink=False, bright=False,
                bright_bg=False):
        return super().__new__(cls, data, fg, bg, bold, italics, underscore, strikethrough,
                               reverse, blink, bright, bright_bg)


class EmulatorScreen(pyte.Screen):
    """pyte's screen, keeping two attributes that pyte parses but drops: blink (SGR 5
    and 25) and the bright foregrounds of SGR 90-97 (pyte folds them into bold, which
    a later SGR 37 would not undo)."""

    @property
    def default_char(self):
        return EmulatorChar(data=" ", reverse=pyte_modes.DECSCNM in self.mode)

    def reset(self):
        super().reset()
        self.cursor.attrs = self.default_char

    def erase_in_display(self, how=0, *args, **kwargs):
        # pyte erases only the cells it has stored; a terminal erases every one.
        super().erase_in_display(how, *args, **kwargs)
        rows = {0: range(self.cursor.y + 1, self.lines), 1: range(self.cursor.y),
                2: range(self.lines), 3: range(self.lines)}.get(how, ())
        for y in rows:
            for x in range(self.columns):
                self.buffer[y][x] = self.cursor.attrs

    def select_graphic_rendition(self, *attrs):
        pen = self.cursor.attrs
        blink, bright, bright_bg = pen.blink, pen.bright, pen.bright_bg
        codes = list(attrs) or [0]
        i = 0
        while i < len(codes):
            code = codes[i]
            if code == 0:
                blink = bright = bright_bg = False
            elif code in (5, 6):
                blink = True
            elif code == 25:
                blink = False
            elif 30 <= code <= 37 or code == 39:
                bright = False
            elif 90 <= code <= 97:
                bright = True
            elif 40 <= code <= 47 or code == 49:
                bright_bg = False
            elif 100 <= code <= 107:
                bright_bg = True
            elif code in (38, 48) and i + 1 < len(codes):
                i += {5: 2, 2: 4}.get(codes[i + 1], 0)
            i += 1
        super().select_graphic_rendition(*attrs)
        self.cursor.attrs = self.cursor.attrs._replace(blink=blink, bright=bright,
                                                       bright_bg=bright_bg)


# One screen cell: `fg` and `bg` are the game's palette numbers 0-15 (a bright background
# only behind a full block sent as a blank); None for the terminal's default colour.
Cell = collections.namedtuple("Cell", "char fg bg blink reverse")


def _cell_of(char):
    fg, bg = PALETTE.get(char.fg), PALETTE.get(char.bg)
    if fg is not None and char.bright:
        fg += 8
    if bg is not None and char.bright_bg:
        bg += 8
    return Cell(char.data, fg, bg, char.blink, char.reverse)


class Qolt:
    """One run of qolt on a fresh pty of `cols` x `rows`, under a session leader as a shell
    would run it, its output fed to an emulator's screen."""

    term = TERM
    colours = True  # whether the terminal entry has them

    def __init__(self, cols=80, rows=25, fake_time=None, locale="C.UTF-8"):
        self.screen = EmulatorScreen(cols, rows)
        self._stream = pyte.ByteStream(self.screen)
        self.pty = pty_driver.PtySession([qolt_binary()],
                                         game_environment(fake_time, locale, self.term),
                                         cols, rows, job_control=True,
                                         on_output=self._stream.feed)

    cols = property(lambda self: self.pty.cols)
    rows = property(lambda self: self.pty.rows)
    pid = property(lambda self: self.pty.pid)
    returncode = property(lambda self: self.pty.returncode)
    events = property(lambda self: self.pty.events)
    sent = property(lambda self: self.pty.sent)
    termios_before = property(lambda self: self.pty.termios_before)

    # ----- driving

    def send(self, data):
        self.pty.send(data)

    def click(self, row, col, button=LEFT, split_at=None):
        """A button pressed and released on the terminal's cell (row, col), reported as an
        xterm in SGR form reports it; with `split_at`, the press comes in two writes."""
        press = f"\x1b[<{button};{col};{row}M".encode()
        if split_at is not None:
            self.send(press[:split_at])
            time.sleep(0.01)
            press = press[split_at:]
        self.send(press + f"\x1b[<{button};{col};{row}m".encode())

    def reports_mouse(self):
        return all(mode in self.screen.mode for mode in MOUSE_MODES)

    def write_to_terminal(self, data):
        """Output from another program on the same terminal (a shell while qolt is stopped)."""
        self.pty.write_to_terminal(data)

    def signal(self, sig):
        self.pty.signal(sig)

    def resize(self, cols, rows):
        with self.pty.lock:
            self.screen.resize(rows, cols)
            self.pty.set_size(cols, rows)

    def termios_now(self):
        return self.pty.termios_now()

    # ----- waiting; every wait fails with the screen when its time is up

    def wait_until(self, predicate, timeout=5.0, what="the screen to change"):
        self.pty.wait_until(predicate, timeout, what, describe=lambda: f"screen:\n{self.dump()}")

    def settle(self, quiet=0.05, timeout=5.0):
        """Until qolt has read every key sent and has written nothing for `quiet` seconds
        since then (or since the last signal or resize)."""
        self.pty.settle(quiet, timeout)

    def wait_exit(self, timeout=5.0):
        """The status of qolt's end: its exit code, or minus the signal that ended it."""
        return self.pty.wait_exit(timeout)

    def event_time(self, kind):
        return self.pty.event_time(kind)

    def alive(self):
        return self.returncode is None

    def stopped(self):
        return self.pty.stopped()

    # ----- the screen, rows and columns counted from 1

    def cell(self, row, col):
        return _cell_of(self.screen.buffer[row - 1][col - 1])

    def row_text(self, row):
        line = self.screen.buffer[row - 1]
        return "".join(line[col].data for col in range(self.cols))

    def display(self):
        return [self.row_text(row) for row in range(1, self.rows + 1)]

    def find_text(self, text):
        for row in range(1, self.rows + 1):
            col = self.row_text(row).find(text)
            if col >= 0:
                return row, col + 1
        return None

    @property
    def cursor(self):
        return self.screen.cursor.y + 1, self.screen.cursor.x + 1

    @property
    def cursor_hidden(self):
        return self.screen.cursor.hidden

    def output(self):
        with self.pty.lock:
            return bytes(self.pty.output)

    def output_size(self):
        return len(self.pty.output)

    def dump(self):
        lines = [f"{row:2} |{text}|" for row, text in enumerate(self.display(), 1)]
        lines.append(f"cursor {self.cursor}, hidden {self.cursor_hidden}")
        lines.append(f"last keys sent: {[data for _, data in self.sent[-5:]]}")
        lines.append(f"last bytes written: {bytes(self.pty.output[-300:])!r}")
        return "\n".join(lines)

    # ----- the game's screens

    def glyph(self, x, y):
        return self.cell(y, x + COLUMN_OFFSET).char

    def board_glyphs(self, width, height):
        return ["".join(self.glyph(x, y) for x in range(1, width + 1))
                for y in range(1, height + 1)]

    def red_board_cells(self, width, height):
        return [(x, y) for y in range(1, height + 1) for x in range(1, width + 1)
                if self.cell(y, x + COLUMN_OFFSET).fg == RED and self.glyph(x, y) != " "]

    def covered_board_size(self):
        """Width and height of the block of "#" whose top left is at row 1, column 6."""
        width = 0
        while COLUMN_OFFSET + width + 1 <= self.cols and self.glyph(width + 1, 1) == "#":
            width += 1
        height = 0
        while height + 1 <= self.rows and self.glyph(1, height + 1) == "#":
            height += 1
        return width, height

    def shows_covered_board(self, width, height):
        """Exactly the covered board: "#" in bright white, the cursor red at (1, 1) (in
        reverse video without colours), nothing else on the screen."""
        for row in range(1, self.rows + 1):
            for col in range(1, self.cols + 1):
                cell = self.cell(row, col)
                on_board = row <= height and COLUMN_OFFSET < col <= COLUMN_OFFSET + width
                if not on_board:
                    if cell.char != " ":
                        return False
                    continue
                cursor = (row, col) == (1, COLUMN_OFFSET + 1)
                if not self.colours:
                    if cell.char != "#" or cell.fg is not None or cell.reverse != cursor:
                        return False
                    continue
                want = RED if cursor else BRIGHT_WHITE
                if cell.char != "#" or cell.fg != want or cell.bg != 0:
                    return False
        return True

    def title_showing(self):
        """1 or 2 while a whole title screen shows (2 when it blinks), else None."""
        if not self.row_text(23).startswith("   MV42 ") or self.row_text(22).strip():
            return None
        # Without colours the letters are blanks in reverse video, and the titles differ by the
        # blink alone.
        rows = [[c for c in (self.cell(row, col) for col in range(8, 75))
                 if c.char == "#" or c.reverse] for row in range(3, 22)]
        if not all(rows):
            return None
        cells = [c for row in rows for c in row]
        mono = not self.colours
        if all(c.blink and (mono or c.fg == RED) for c in cells):
            return 2
        if all(not c.blink and (mono or c.fg == LIGHT_GREY) for c in cells):
            return 1
        return None

    def skip_title(self, key):
        """Cuts both title pauses short; `key` then reaches the menu."""
        self.wait_until(lambda: self.title_showing() == 1, 5, "the first title")
        self.send(b"x")  # not a menu key: the menu drops it
        self.wait_until(lambda: self.title_showing() == 2, 5, "the second title")
        self.send(key)

    def choose_custom_board(self, height, width, mines):
        """Through the title to the custom entry, and the three numbers typed in."""
        self.skip_title(b"4")
        pty_driver.type_board_size(self.pty, height, width, mines)

    def wait_board(self, width, height, timeout=5.0):
        self.wait_until(lambda: self.shows_covered_board(width, height), timeout,
                        f"the covered {width} x {height} board")

    # ----- the end

    def close(self):
        self.pty.close()


class Player:
    """Plays a board by reading the screen and tracks where the cursor is."""

    def __init__(self, qolt, width, height):
        self.q, self.width, self.height = qolt, width, height
        self.x, self.y = 1, 1

    def glyph(self, x, y):
        return self.q.glyph(x, y)

    def move_to(self, x, y):
        keys = ("d" * (x - self.x) + "a" * (self.x - x) + "s" * (y - self.y) + "w" * (self.y - y))
        self.x, self.y = x, y
        if not keys:
            return
        self.q.send(keys)
        if self.glyph(x, y) != " ":
            self.q.wait_until(lambda: self.q.red_board_cells(self.width, self.height) == [(x, y)],
                              5, f"the cursor at {(x, y)}")
        self.q.settle()

    def lost(self):
        return any(self.glyph(x, y) == "@" for x in range(1, self.width + 1)
                   for y in range(1, self.height + 1))

    def open(self):
        """Space on the cursor cell; False when it was a mine."""
        self.q.send(b" ")
        self.q.wait_until(lambda: self.glyph(self.x, self.y) != "#" or self.lost(), 5,
                          f"the cross at {(self.x, self.y)} to open")
        self.q.settle()
        return not self.lost()

    def flag(self):
        before = self.glyph(self.x, self.y)
        self.q.send(b"\r")
        self.q.wait_until(lambda: self.glyph(self.x, self.y) != before
                          or self.q.find_text("you win") is not None, 5, "the flag")
        self.q.settle()

    def learn_mines(self):
        """Opens crosses until every row has been opened; then every cell still showing
        "#" holds a mine. None when the first opening hits a mine or no safe cell is
        left to open."""
        if not self.open():
            return None
        rows, cols = {1}, {1}
        safe = lambda x, y: self.glyph(x, y) not in "#*"
        while len(rows) < self.height:
            target = next(((x, y) for y in range(1, self.height + 1) if y not in rows
                           for x in sorted(cols) if safe(x, y)), None)
            if target is None:
                # No opened column reaches a new row: open a new column from an opened row.
                target = next(((x, y) for y in sorted(rows) for x in range(1, self.width + 1)
                               if x not in cols and safe(x, y)), None)
            if target is None:
                return None
            self.move_to(*target)
            if not self.open():
                raise AssertionError(f"a cell shown as opened held a mine: {target}\n"
                                     + self.q.dump())
            rows.add(target[1])
            cols.add(target[0])
        return [(x, y) for y in range(1, self.height + 1) for x in range(1, self.width + 1)
                if self.glyph(x, y) == "#"]


class QoltTestCase(unittest.TestCase):
    """Starts qolt runs that are killed when the test ends, and checks the terminal
    given back."""

    def launch(self, cols=80, rows=25, fake_time=None, locale="C.UTF-8"):
        q = Qolt(cols, rows, fake_time, locale)
        self.addCleanup(q.close)
        return q

    def learn_a_board(self, choose, width, height, times, cols=80, rows=25,
                      wanted=lambda mines: True):
        """A game whose first opening, at (1, 1), is safe and whose mines can all be
        learnt from the screen (and are `wanted`): the first of the times of day `times`
        that gives one. `choose(q)` brings the board after the title. Returns the run,
        its player and the mines."""
        for fake_time in times:
            q = self.launch(cols, rows, fake_time)
            choose(q)
            q.wait_board(width, height)
            player = Player(q, width, height)
            found = player.learn_mines()
            if found is not None and wanted(found):
                return q, player, found
            q.close()
        self.fail(f"no board among the times {times} could be learnt")

    def assert_given_back(self, q, before_exit, code=0):
        """The run has ended with `code`, and the terminal is as it was found, with the last
        screen `before_exit` still showing and the cursor below its last non-blank row."""
        self.assertEqual(q.wait_exit(), code)
        self.assertEqual(q.termios_now(), q.termios_before, "termios not given back")
        self.assertFalse(q.cursor_hidden, "cursor left hidden")
        attrs = q.screen.cursor.attrs
        self.assertEqual((attrs.fg, attrs.bg, attrs.bold, attrs.reverse, attrs.blink),
                         ("default", "default", False, False, False), "colours not reset")
        self.assertIn(pyte_modes.DECAWM, q.screen.mode, "autowrap not given back")
        self.assertFalse(set(MOUSE_MODES) & q.screen.mode, "mouse reporting left on")
        log = q.output()
        for switch in ALTERNATE_SCREEN:
            self.assertNotIn(switch, log)
        last = max((row for row, text in enumerate(before_exit, 1) if text.strip()), default=0)
        if last < q.rows:
            self.assertEqual(q.display(), before_exit, "the last screen did not stay")
            self.assertEqual(q.cursor, (last + 1, 1))
        else:
            # No row below: the screen moved up one to make it.
            self.assertEqual(q.display()[:-1], before_exit[1:], "the last screen did not stay")
            self.assertEqual(q.cursor, (q.rows, 1))


def note(text):
    """A figure worth seeing in the test log."""
    print(text, file=sys.stderr, flush=True)
