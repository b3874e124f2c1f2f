"""qolt.exe, the Windows console edition, under wine64 on a pty that pyte reads.

Wine's console turns the game's console cells into terminal output, so the harness
of the terminal edition reads it as it reads qolt. Needs QOLT_EXE (the cross-built
game); WINEPREFIX, when set, is the wine prefix to use, else one is made for the run.
"""
import os
import shutil
import subprocess
import tempfile
import time

from e2e.harness import LIGHT_GREY, RED, Player, Qolt, QoltTestCase, note

BLACK = 0
WINE_ENV = {"WINEDEBUG": "-all", "WINEDLLOVERRIDES": "mscoree,mshtml=;winemenubuilder.exe=d"}
# Wine's first start in a prefix can take a while on a busy machine.
START_TIMEOUT = 30.0
_made_prefix = None
_wrapper_dir = None


def wine64():
    for candidate in (os.environ.get("QOLT_WINE64"), "/usr/lib/wine/wine64",
                      shutil.which("wine64")):
        if candidate and os.access(candidate, os.X_OK):
            return candidate
    return None


def setUpModule():
    global _made_prefix, _wrapper_dir
    exe = os.environ.get("QOLT_EXE")
    if not exe or not os.path.isfile(exe):
        raise RuntimeError(f"no qolt.exe at {exe!r}: build the windows preset and set QOLT_EXE")
    wine = wine64()
    if wine is None:
        raise RuntimeError("wine64 not found (Debian's wine64)")
    prefix = os.environ.get("WINEPREFIX")
    env = dict(os.environ, **WINE_ENV)
    if not prefix:
        _made_prefix = prefix = tempfile.mkdtemp(prefix="qolt-e2e-wine.")
        start = time.monotonic()
        subprocess.run([wine, "wineboot", "-i"], env=dict(env, WINEPREFIX=prefix),
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True,
                       timeout=180)
        note(f"wine prefix made in {time.monotonic() - start:.1f} s")
    # A server that stays between the runs: one leaving as the next run starts fails it.
    wineserver = os.path.join(os.path.dirname(wine), "wineserver")
    subprocess.run([wineserver if os.access(wineserver, os.X_OK) else "wineserver", "-p30"],
                   env=dict(env, WINEPREFIX=prefix), stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=30)
    # The harness starts one program with no arguments: this one.
    _wrapper_dir = tempfile.mkdtemp(prefix="qolt-e2e-exe.")
    wrapper = os.path.join(_wrapper_dir, "qolt")
    settings = " ".join(f"{k}='{v}'" for k, v in dict(WINE_ENV, WINEPREFIX=prefix).items())
    with open(wrapper, "w") as script:
        script.write(f"#!/bin/sh\nexec env {settings} '{wine}' '{os.path.abspath(exe)}'\n")
    os.chmod(wrapper, 0o755)
    os.environ["QOLT_BIN"] = wrapper


def tearDownModule():
    if _made_prefix:
        wineserver = shutil.which("wineserver")
        if wineserver:
            subprocess.run([wineserver, "-k"], env=dict(os.environ, WINEPREFIX=_made_prefix),
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)
        shutil.rmtree(_made_prefix, ignore_errors=True)
    if _wrapper_dir:
        shutil.rmtree(_wrapper_dir, ignore_errors=True)


class WineQolt(Qolt):
    """Wine's console writes its default attribute, light grey on black, in the
    terminal's default colours: read them back as such."""

    # Wine's console colours its output only for a terminal whose name it knows.
    term = "xterm"

    def cell(self, row, col):
        cell = super().cell(row, col)
        return cell._replace(fg=LIGHT_GREY if cell.fg is None else cell.fg,
                             bg=BLACK if cell.bg is None else cell.bg)


def title_colour(q):
    """The one colour of every block of the title's letters, or None while no whole
    title shows."""
    if not q.row_text(23).startswith("   MV42 "):
        return None
    cells = [q.cell(row, col) for row in range(3, 22) for col in range(8, 75)
             if q.cell(row, col).char == "#"]
    colours = {(c.fg, c.bg) for c in cells}
    if len(cells) < 100 or len(colours) != 1:
        return None
    fg, bg = colours.pop()
    return fg if bg == BLACK else None


def menu_showing(q):
    return q.find_text("Select your difficulty level") is not None


def main_thread_wakeups(pid):
    """How often the game's thread has gone to sleep and woken again so far."""
    with open(f"/proc/{pid}/task/{pid}/status") as status:
        for line in status:
            if line.startswith("voluntary_ctxt_switches:"):
                return int(line.split()[1])
    raise AssertionError("no voluntary_ctxt_switches in /proc")


class WindowsConsoleTest(QoltTestCase):
    def launch(self, cols=80, rows=25, fake_time=None, locale="C.UTF-8"):
        q = WineQolt(cols, rows, fake_time, locale)
        self.addCleanup(q.close)
        return q

    def start(self, cols=80, rows=25):
        started = time.monotonic()
        q = self.launch(cols, rows)
        return q, started

    def assert_console_given_back(self, q, before_exit):
        # Wine's console draws on its own after the game has ended, and on a busy machine
        # it may pause between its writes: wait for its reset of the pen, then its quiet.
        q.wait_exit()

        def pen_reset():
            attrs = q.screen.cursor.attrs
            return (attrs.fg, attrs.bg, attrs.reverse, attrs.blink) == (
                "default", "default", False, False) and not q.cursor_hidden
        q.wait_until(pen_reset, 10, "wine's console to reset the colours and show the cursor")
        q.settle(quiet=0.2)
        self.assert_given_back(q, before_exit)

    def to_menu(self, q, started):
        q.wait_until(lambda: title_colour(q) == LIGHT_GREY, START_TIMEOUT, "the first title")
        note(f"wine: first title {time.monotonic() - started:.2f} s after the start")
        q.send(b"x")
        q.wait_until(lambda: title_colour(q) == RED, 10, "the second title, in red")
        q.wait_until(lambda: menu_showing(q), 5, "the menu")

    def to_board(self, q, started, key=b"1", size=10):
        self.to_menu(q, started)
        q.send(key)
        q.wait_board(size, size)

    def test_the_title_blinks_by_a_timer_and_sleeps_without_one(self):
        q, started = self.start()
        q.wait_until(lambda: title_colour(q) == LIGHT_GREY, START_TIMEOUT, "the first title")
        q.send(b"x")
        # Shown and hidden by turns while the second title shows.
        q.wait_until(lambda: title_colour(q) == RED, 10, "the blinking title shown")
        q.wait_until(lambda: title_colour(q) == BLACK, 2, "the blinking title hidden")
        q.wait_until(lambda: title_colour(q) == RED, 2, "the blinking title shown again")
        during_title = main_thread_wakeups(q.pid)
        q.wait_until(lambda: menu_showing(q), 5, "the menu")
        q.send(b"1")
        q.wait_board(10, 10)
        q.settle(quiet=0.3)
        before = main_thread_wakeups(q.pid)
        time.sleep(3)  # the span measured: nothing is sent or awaited in it
        idle = main_thread_wakeups(q.pid) - before
        note(f"wine: {idle} wake-ups of the game's thread in 3 s on the board "
             f"({during_title} by the end of the title)")
        self.assertEqual(idle, 0, "the game woke up while waiting for a key on the board")
        q.send(b"\x1b")
        self.assertEqual(q.wait_exit(), 0)

    def test_a_whole_game_moves_a_flag_crosses_and_a_loss(self):
        for attempt in range(6):
            q, started = self.start()
            self.to_board(q, started)
            player = Player(q, 10, 10)
            player.move_to(3, 2)
            self.assertEqual(q.red_board_cells(10, 10), [(3, 2)])
            player.flag()
            self.assertEqual(q.glyph(3, 2), "*")
            player.flag()
            self.assertEqual(q.glyph(3, 2), "#")
            crosses = 0
            for y in range(1, 11):
                for x in range(1, 11):
                    if player.lost() or q.glyph(x, y) != "#":
                        continue
                    player.move_to(x, y)
                    if player.open():
                        crosses += 1
                        row = [q.glyph(i, y) for i in range(1, 11)]
                        column = [q.glyph(x, j) for j in range(1, 11)]
                        self.assertNotEqual(q.glyph(x, y), "#")
                        # What stays covered in the cross is a mine: the rest opened at once.
                        self.assertTrue(all(g in "#12345678█ " for g in row + column), q.dump())
            if crosses == 0:
                q.close()  # lost at the first opening: another board
                continue
            self.assertTrue(player.lost())
            mines = [(x, y) for y in range(1, 11) for x in range(1, 11) if q.glyph(x, y) == "@"]
            self.assertEqual(len(mines), 25, q.dump())
            self.assertTrue(all(q.cell(y, x + 5).fg == RED for x, y in mines))
            q.settle()
            before_exit = q.display()
            q.send(b"x")
            self.assert_console_given_back(q, before_exit)
            return
        self.fail("every board was lost at its first opening")

    def test_escape_ends_the_game_on_the_board_and_in_the_menu(self):
        q, started = self.start()
        self.to_board(q, started)
        Player(q, 10, 10).move_to(2, 3)
        before_exit = q.display()
        q.send(b"\x1b")
        self.assert_console_given_back(q, before_exit)

        q, started = self.start()
        self.to_menu(q, started)
        q.settle()
        before_exit = q.display()
        q.send(b"\x1b")
        self.assert_console_given_back(q, before_exit)

    def test_a_console_of_24_rows_shows_the_board_from_its_top_row(self):
        q, started = self.start(rows=24)
        self.to_board(q, started, key=b"2", size=15)
        Player(q, 15, 15).move_to(4, 15)
        self.assertEqual(q.red_board_cells(15, 15), [(4, 15)])
        before_exit = q.display()
        q.send(b"\x1b")
        self.assert_console_given_back(q, before_exit)

    def test_ctrl_c_in_number_entry_is_a_key_that_breaks(self):
        q, started = self.start()
        self.to_menu(q, started)
        q.send(b"4")
        q.wait_until(lambda: q.row_text(6).rstrip().endswith("="), 5, "the height prompt")
        q.send(b"12\x7f5")  # typed, edited: "15"
        q.wait_until(lambda: q.row_text(6).rstrip().endswith("15"), 5, "the typed height")
        q.send(b"\r")
        q.wait_until(lambda: q.row_text(7).rstrip().endswith("="), 5, "the width prompt")
        q.send(b"3")
        q.wait_until(lambda: q.row_text(7).rstrip().endswith("3"), 5, "the typed width")
        # Wine leaves the terminal's Ctrl+C a signal, and turns it into the console's
        # Ctrl+C event; Windows gives the key itself. Either way the game has the key.
        q.send(b"\x03")
        q.wait_until(lambda: q.find_text("Hit any key to return to system") is not None, 5,
                     "the break")
        self.assertIsNotNone(q.find_text("*Break*"))
        q.settle()
        before_exit = q.display()
        q.send(b"x")
        self.assert_console_given_back(q, before_exit)

    def test_too_small_a_console_shows_the_notice_and_escape_leaves(self):
        q, _ = self.start(cols=60, rows=20)
        q.wait_until(lambda: q.row_text(1).startswith("qolt needs a terminal of at least 80"),
                     START_TIMEOUT, "the notice")
        q.wait_until(lambda: q.row_text(2).startswith("Make the window larger"), 5, "its 2nd line")
        # Keys other than Escape go nowhere: the title never shows.
        q.send(b"1")
        q.settle(quiet=0.3)
        self.assertEqual([text.strip() for text in q.display()[2:]], [""] * 18)
        before_exit = q.display()
        q.send(b"\x1b")
        self.assert_console_given_back(q, before_exit)
