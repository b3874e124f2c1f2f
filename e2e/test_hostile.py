"""The game on a machine that fails it: memory that runs out at any allocation of a short
game, and a stack too small for it. Wherever it ends, by itself or by its signal, the
terminal is given back."""
import concurrent.futures
import os
import shutil
import signal
import tempfile
import time
import unittest

import pyte
from pyte import modes as pyte_modes

from e2e import pty_driver
from e2e.harness import (COLUMN_OFFSET, MOUSE_MODES, EmulatorScreen, Qolt, game_environment,
                         qolt_binary)

FAILING_ALLOCATION = os.environ.get("QOLT_FAILING_ALLOCATION", "")
PRLIMIT = shutil.which("prlimit")
ENV = shutil.which("env") or "/usr/bin/env"
WORKERS = 6


class HostileQolt(Qolt):
    """A run with `env` added to the game's environment (by env(1), so that only the game
    has it: the session leader before it is Python) and `prefix` before its command."""

    def __init__(self, env=None, prefix=(), cols=80, rows=23):
        self.screen = EmulatorScreen(cols, rows)
        self._stream = pyte.ByteStream(self.screen)
        added = [f"{name}={value}" for name, value in (env or {}).items()]
        argv = [*prefix, ENV, *added, qolt_binary()] if added else [*prefix, qolt_binary()]
        self.pty = pty_driver.PtySession(argv, game_environment(), cols, rows,
                                         job_control=True, on_output=self._stream.feed)


def play_short_game(q):
    """The title cut short, the menu, the 23 x 69 custom board with 100 bombs, moves, a
    click and Escape; each step waits for its screen, unless the game has ended."""
    def board_shown():
        return all(q.row_text(y)[COLUMN_OFFSET:COLUMN_OFFSET + 69] == "#" * 69
                   for y in range(1, 24)) or q.red_board_cells(69, 23) != []
    steps = [
        (lambda: q.title_showing() == 1, b"x"),
        (lambda: q.title_showing() == 2, b"x"),
        (lambda: q.row_text(5).strip() == "4: Custom", b"4"),
        (lambda: q.find_text("height =") is not None, b"23\r"),
        (lambda: q.find_text("width =") is not None, b"69\r"),
        (lambda: q.find_text("number of bombs =") is not None, b"100\r"),
        (board_shown, b"dds"),
        (lambda: q.red_board_cells(69, 23) == [(3, 2)],
         f"\x1b[<2;{COLUMN_OFFSET + 10};5M\x1b[<2;{COLUMN_OFFSET + 10};5m".encode()),
        (lambda: q.glyph(10, 5) == "*", b"\x1b"),
    ]
    for until, keys in steps:
        deadline = time.monotonic() + 3
        while q.alive() and time.monotonic() < deadline:
            with q.pty.lock:
                if until():
                    break
            time.sleep(0.005)
        if not q.alive():
            return
        q.send(keys)


def last(output, sequence):
    return output.rfind(sequence)


def given_back(q):
    """What of the terminal is not as it was found; empty when all is."""
    wrong = []
    if q.termios_now() != q.termios_before:
        wrong.append("termios")
    if q.cursor_hidden:
        wrong.append("cursor hidden")
    if pyte_modes.DECAWM not in q.screen.mode:
        wrong.append("autowrap off")
    if set(MOUSE_MODES) & q.screen.mode:
        wrong.append("mouse reports on")
    out = bytes(q.output())
    if last(out, b"\x1b=") > last(out, b"\x1b>"):
        wrong.append("keypad in application mode")
    if last(out, b"\x1b[?1h") > last(out, b"\x1b[?1l"):
        wrong.append("cursor keys in application mode")
    attrs = q.screen.cursor.attrs
    if (attrs.fg, attrs.bg, attrs.reverse, attrs.blink) != ("default", "default", False, False):
        wrong.append("SGR not reset")
    return wrong


def run_one(env=None, prefix=()):
    """One short game; (how it ended, what was not given back, its output's end)."""
    q = HostileQolt(env, prefix)
    try:
        play_short_game(q)
        try:
            code = q.wait_exit(3)
        except pty_driver.Failure:
            return "still running after 3 s", [], bytes(q.output()[-200:])
        return code, given_back(q), bytes(q.output()[-200:])
    finally:
        q.close()


@unittest.skipUnless(os.path.exists(FAILING_ALLOCATION),
                     "needs the failing allocator (QOLT_FAILING_ALLOCATION)")
class OutOfMemoryTest(unittest.TestCase):
    def test_an_allocation_that_fails_anywhere_ends_the_game_with_the_terminal_given_back(self):
        with tempfile.TemporaryDirectory() as folder:
            count_file = os.path.join(folder, "count")
            code, wrong, tail = run_one({"LD_PRELOAD": FAILING_ALLOCATION,
                                         "QOLT_COUNT_ALLOCATIONS": count_file})
            self.assertEqual((code, wrong), (0, []), tail)
            with open(count_file) as f:
                calls = int(f.read())
        self.assertGreater(calls, 50)
        # Every point of the way out, where the terminal is given back, and points spread
        # over the rest of the game.
        points = sorted(set(range(max(1, calls - 60), calls + 1)) |
                        set(range(1, calls, max(1, calls // 40))))

        def fail_at(n):
            return n, run_one({"LD_PRELOAD": FAILING_ALLOCATION, "QOLT_FAIL_ALLOCATION": str(n)})

        with concurrent.futures.ThreadPoolExecutor(WORKERS) as pool:
            results = list(pool.map(fail_at, points))
        failures = [f"allocation {n} of {calls}: ended {code}, {', '.join(wrong)}; {tail!r}"
                    for n, (code, wrong, tail) in results
                    if code not in (0, -signal.SIGABRT) or wrong]
        self.assertEqual(failures, [])


@unittest.skipUnless(PRLIMIT, "needs prlimit (util-linux)")
class SmallStackTest(unittest.TestCase):
    def test_a_stack_too_small_plays_or_dies_with_the_terminal_given_back(self):
        def with_stack(kb):
            return kb, run_one(prefix=(PRLIMIT, f"--stack={kb * 1024}"))

        with concurrent.futures.ThreadPoolExecutor(WORKERS) as pool:
            results = list(pool.map(with_stack, (16, 18, 20, 22, 32, 64)))
        failures = [f"ulimit -s {kb}: ended {code}, {', '.join(wrong)}; {tail!r}"
                    for kb, (code, wrong, tail) in results
                    if code not in (0, -signal.SIGSEGV, -signal.SIGABRT) or wrong]
        self.assertEqual(failures, [])


if __name__ == "__main__":
    unittest.main()
