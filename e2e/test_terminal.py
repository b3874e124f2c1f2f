"""The terminal taken and given back: signals from outside, stop and continue, resizing,
and no terminal at all."""
import os
import pty
import re
import select
import signal
import subprocess
import tempfile
import time
import unittest

import pyte

from e2e import pty_driver
from e2e.harness import (BRIGHT_WHITE, COLUMN_OFFSET, RED, TERM, EmulatorScreen, Player, Qolt,
                         QoltTestCase, game_environment, qolt_binary)

BLACK = 0

HEIGHT = " " * 30 + "height = "
WIDTH = " " * 30 + "width = "

ENDING_SIGNALS = (signal.SIGTERM, signal.SIGHUP, signal.SIGINT, signal.SIGQUIT)


class PlainQolt(Qolt):
    """A run with another TERM and more in the environment."""

    def __init__(self, term, env):
        self.term = term
        self.screen = EmulatorScreen(80, 25)
        self._stream = pyte.ByteStream(self.screen)
        environment = game_environment(term=term)
        environment.update(env)
        self.pty = pty_driver.PtySession([qolt_binary()], environment, 80, 25, job_control=True,
                                         on_output=self._stream.feed)


class TerminalTest(QoltTestCase):
    def start_play(self):
        """A 10 x 10 game with the cursor moved to (3, 2) and a flag there."""
        q = self.launch()
        q.skip_title(b"1")
        q.wait_board(10, 10)
        player = Player(q, 10, 10)
        player.move_to(3, 2)
        player.flag()
        self.assertEqual(q.red_board_cells(10, 10), [(3, 2)])
        self.assertEqual(q.glyph(3, 2), "*")
        self.assertNotEqual(q.termios_now(), q.termios_before, "the game is not in raw mode")
        return q, player

    def test_ending_signals_during_play(self):
        for sig in ENDING_SIGNALS:
            with self.subTest(signal=sig.name):
                q, _ = self.start_play()
                before = q.display()
                q.signal(sig)
                self.assert_given_back(q, before, code=-sig)

    def test_ending_signals_during_number_entry(self):
        for sig in ENDING_SIGNALS:
            with self.subTest(signal=sig.name):
                q = self.launch()
                q.skip_title(b"4")
                q.wait_until(lambda: q.row_text(6).rstrip().endswith("height ="), 5, "prompt")
                q.send(b"12")
                q.wait_until(lambda: q.row_text(6).rstrip().endswith("= 12"), 5, "the echo")
                q.settle()
                self.assertFalse(q.cursor_hidden)
                before = q.display()
                q.signal(sig)
                self.assert_given_back(q, before, code=-sig)

    def test_stop_gives_the_terminal_back_and_continue_retakes_it(self):
        q, player = self.start_play()
        board = q.board_glyphs(10, 10)
        q.signal(signal.SIGTSTP)
        q.wait_until(q.stopped, 5, "qolt to stop")
        q.settle()
        self.assertEqual(q.termios_now(), q.termios_before)
        self.assertFalse(q.cursor_hidden)
        self.assertEqual(q.cursor, (11, 1))
        # The shell draws over the screen while the game is stopped.
        q.write_to_terminal(b"\x1b[0m\x1b[2J\x1b[H$ fg\r\n")
        q.wait_until(lambda: q.row_text(1).startswith("$ fg"), 5, "the shell's output")
        q.signal(signal.SIGCONT)
        q.wait_until(lambda: q.board_glyphs(10, 10) == board, 5, "the board repainted")
        q.settle()
        self.assertFalse(q.stopped())
        self.assertEqual(q.row_text(11).strip(), "")
        self.assertEqual(q.red_board_cells(10, 10), [(3, 2)])
        self.assertTrue(q.cursor_hidden)
        self.assertNotEqual(q.termios_now(), q.termios_before)
        player.move_to(4, 2)
        self.assertEqual(q.cell(2, 3 + COLUMN_OFFSET).fg, 15)
        before = q.display()
        q.send(b"\x1b")
        self.assert_given_back(q, before)

    def test_ctrl_z_stops_as_sigtstp_does_wherever_the_game_is(self):
        def at_title(q):
            q.wait_until(lambda: q.title_showing() == 1, 5, "the first title")

        def in_menu(q):
            q.skip_title(b"x")
            q.wait_until(lambda: q.row_text(1).strip() == "Select your difficulty level", 5,
                         "the menu")

        def in_play(q):
            q.skip_title(b"1")
            q.wait_board(10, 10)

        # What the next key does once the game goes on: it cuts the title short, chooses
        # in the menu, moves the cursor in play.
        after = {"at the title": (b"x", lambda q: q.title_showing() == 2),
                 "in the menu": (b"1", lambda q: q.row_text(10).startswith("     " + "#" * 10)),
                 "in play": (b"s", lambda q: q.red_board_cells(10, 10) == [(1, 2)])}
        for where, reach in (("at the title", at_title), ("in the menu", in_menu),
                             ("in play", in_play)):
            with self.subTest(where):
                q = self.launch()
                reach(q)
                q.settle()
                shown = q.display()
                q.send(b"\x1a")
                q.wait_until(q.stopped, 1, "qolt to stop")
                q.settle()
                self.assertEqual(q.termios_now(), q.termios_before)
                self.assertFalse(q.cursor_hidden)
                q.write_to_terminal(b"\x1b[0m\x1b[2J\x1b[H$ fg\r\n")
                q.wait_until(lambda: q.row_text(1).startswith("$ fg"), 5, "the shell's output")
                q.signal(signal.SIGCONT)
                q.wait_until(lambda: not q.stopped() and q.row_text(1) == shown[0], 5,
                             "the screen back")
                key, acted = after[where]
                q.send(key)
                q.wait_until(lambda: acted(q), 5, f"{key!r} to act")
                q.send(b"\x1b")
                q.wait_exit()
                q.close()

    def test_a_terminal_without_colour_gets_none_and_shows_the_cursor_in_reverse_video(self):
        colour = re.compile(rb"\x1b\[([0-9;]*)m")
        for term, env in (("xterm-mono", {}), ("vt100", {}), (TERM, {"NO_COLOR": "1"})):
            with self.subTest(term=term, **env):
                q = PlainQolt(term, env)
                self.addCleanup(q.close)
                # Both titles look alike without colour: a key for the first, then the choice,
                # which cuts the second short or waits for the menu.
                q.wait_until(lambda: q.row_text(23).startswith("   MV42 "), 5, "the title")
                q.send(b"x")
                q.settle()
                q.send(b"1")
                q.wait_until(lambda: all(q.row_text(y)[5:15] == "#" * 10 for y in range(1, 11)), 5,
                             "the covered board")
                q.send(b"d")
                q.wait_until(lambda: q.cell(1, 7).reverse, 5, "the cursor on (2, 1)")
                q.settle()
                self.assertTrue(q.cell(1, 7).reverse)
                self.assertFalse(any(q.cell(y, x + 5).reverse for y in range(1, 11)
                                     for x in range(1, 11) if (x, y) != (2, 1)))
                # A flag is no colour either; a mine opened shows in reverse video too.
                sgr = [int(code or 0) for codes in colour.findall(bytes(q.output()))
                       for code in codes.split(b";")]
                self.assertEqual([code for code in sgr if 30 <= code <= 49 or code >= 90], [],
                                 "colours sent")
                before = q.display()
                q.send(b"\x1b")
                self.assert_given_back(q, before)

    def test_too_small_a_terminal_shows_a_notice_and_growing_back_repaints_the_game(self):
        q, player = self.start_play()
        board = q.display()
        q.resize(70, 20)
        q.wait_until(lambda: q.row_text(1).startswith("qolt needs a terminal of at least 80 x 23"),
                     5, "the notice")
        q.settle()
        self.assertEqual(q.row_text(1).rstrip(),
                         "qolt needs a terminal of at least 80 x 23 (now 70 x 20)")
        self.assertEqual(q.row_text(2).rstrip(),
                         "Make the window larger, or press Escape to leave.")
        self.assertTrue(all(q.row_text(row).strip() == "" for row in range(3, 21)))
        # Nobody sees the board: keys typed now must not move or open anything.
        q.send(b"s ")
        q.settle()
        q.resize(80, 25)
        q.wait_until(lambda: q.display() == board, 5, "the whole game repainted")
        self.assertEqual(q.red_board_cells(10, 10), [(3, 2)])
        player.move_to(3, 3)
        self.assertEqual(q.glyph(3, 2), "*")
        self.assertEqual((q.glyph(3, 3), q.cell(3, 3 + COLUMN_OFFSET).fg), ("#", RED))
        before = q.display()
        q.send(b"\x1b")
        self.assert_given_back(q, before)


    def test_escape_leaves_from_the_notice(self):
        q, _ = self.start_play()
        q.resize(70, 20)
        q.wait_until(lambda: q.row_text(2).startswith("Make the window larger"), 5, "the notice")
        q.send(b"\x1b")
        self.assertEqual(q.wait_exit(), 0)
        self.assertEqual(q.cursor, (3, 1))
        self.assertEqual(q.termios_now(), q.termios_before)

    def test_80_by_23_plays_and_follows_number_entry_to_row_24(self):
        q = self.launch(cols=80, rows=23)
        q.skip_title(b"4")
        q.wait_until(lambda: q.row_text(6).startswith(HEIGHT), 5, "the height prompt")
        # Six refusals bring the prompt down to the game's row 24, one below the terminal's last.
        q.send(b"x\r" * 6)
        q.wait_until(lambda: q.cursor == (23, len(HEIGHT) + 1) and q.row_text(23) == HEIGHT.ljust(80),
                     5, "the prompt on the terminal's last row")
        self.assertEqual(q.row_text(22).rstrip(), "Redo from start")
        q.send(b"3\r")
        q.wait_until(lambda: q.row_text(23).startswith(WIDTH), 5, "the width prompt")
        self.assertEqual(q.row_text(22).rstrip(), HEIGHT + "3")
        q.send(b"4\r0\r")
        q.wait_board(4, 3)
        self.assertEqual(q.red_board_cells(4, 3), [(1, 1)])


class CharacterSetTest(QoltTestCase):
    def opened_first_row(self, locale):
        """A 4 x 3 board without mines with (1, 1) opened: its first row shows full blocks."""
        q = self.launch(locale=locale)
        q.choose_custom_board(3, 4, 0)
        q.wait_board(4, 3)
        q.send(b" ")
        q.wait_until(lambda: q.cell(1, 7).char != "#", 5, "the first row opened")
        q.settle()
        return [q.cell(1, col) for col in range(7, 10)]

    def test_full_block_is_a_blank_on_bright_white_in_any_locale(self):
        # Fonts leave gaps around the block's glyph; a background has none.
        for locale in ("C.UTF-8", "C"):
            with self.subTest(locale=locale):
                for cell in self.opened_first_row(locale):
                    self.assertEqual((cell.char, cell.bg, cell.blink, cell.reverse),
                                     (" ", BRIGHT_WHITE, False, False))


class NoTerminalTest(unittest.TestCase):
    def test_without_a_terminal_it_says_so_and_fails_at_once(self):
        with tempfile.TemporaryDirectory(prefix="qolt-e2e-") as scratch:
            out_path, err_path = os.path.join(scratch, "out"), os.path.join(scratch, "err")
            with open(out_path, "wb") as out, open(err_path, "wb") as err:
                started = time.monotonic()
                # A new session has no controlling terminal, so /dev/tty is no way out either.
                proc = subprocess.Popen([qolt_binary()], stdin=subprocess.DEVNULL, stdout=out,
                                        stderr=err, start_new_session=True,
                                        env=game_environment())
                try:
                    code = proc.wait(timeout=2)
                finally:
                    if proc.poll() is None:
                        proc.kill()
                        proc.wait()
                elapsed = time.monotonic() - started
            with open(out_path, "rb") as out, open(err_path, "rb") as err:
                stdout, stderr = out.read(), err.read()
        self.assertNotEqual(code, 0)
        self.assertLess(elapsed, 2)
        self.assertEqual(stdout, b"")
        lines = stderr.decode().splitlines()
        self.assertEqual(len(lines), 1, stderr)
        self.assertTrue(lines[0].startswith("qolt: "), stderr)
        self.assertNotIn(b"\x1b", stderr)


class ArgumentsTest(unittest.TestCase):
    def run_on_a_terminal(self, *args):
        """qolt with `args`, its input and output a terminal where it could play: its status,
        what the terminal got and what standard error got."""
        master, slave = pty.openpty()
        try:
            proc = subprocess.run([qolt_binary(), *args], stdin=slave, stdout=slave,
                                  stderr=subprocess.PIPE, env=game_environment(), timeout=5)
            shown = b""
            while select.select([master], [], [], 0)[0]:
                chunk = os.read(master, 4096)
                if not chunk:
                    break
                shown += chunk
        finally:
            os.close(master)
            os.close(slave)
        return proc.returncode, shown, proc.stderr

    def test_help_and_version_print_and_end_without_a_game(self):
        for arg, expected in (("--help", b"man 6 qolt"), ("--version", b"qolt ")):
            with self.subTest(arg=arg):
                code, shown, err = self.run_on_a_terminal(arg)
                self.assertEqual(code, 0)
                self.assertIn(expected, shown)
                self.assertNotIn(b"\x1b", shown)
                self.assertEqual(err, b"")

    def test_any_other_argument_is_refused_in_one_line_with_status_2(self):
        for args in (("-x",), ("--help", "more"), ("1",)):
            with self.subTest(args=args):
                code, shown, err = self.run_on_a_terminal(*args)
                self.assertEqual(code, 2)
                self.assertEqual(shown, b"", "the game started")
                self.assertEqual(len(err.decode().splitlines()), 1, err)
                self.assertTrue(err.startswith(b"qolt: "), err)


if __name__ == "__main__":
    unittest.main()
