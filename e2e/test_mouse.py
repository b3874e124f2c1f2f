"""The mouse in a terminal that reports it (xterm's SGR reports, as the terminal sends
them): clicks on the title, the menu and the board, reporting given back on every way
out, and nothing asked of a terminal whose entry has no mouse."""
import signal
import statistics
import time
import unittest

from e2e import pty_driver
from e2e.harness import (BRIGHT_WHITE, COLUMN_OFFSET, MIDDLE, RED, RIGHT, Player, Qolt,
                         QoltTestCase)
from e2e.test_play import TIMES

NEWBIE_LINE = (2, 35)
CUSTOM_LINE = (5, 35)


def on_cell(x, y):
    """The terminal's row and column of board cell (x, y)."""
    return y, x + COLUMN_OFFSET


def click_through_title(q):
    """Both title pauses cut short by clicks, which then choose nothing in the menu."""
    q.wait_until(lambda: q.title_showing() == 1, 5, "the first title")
    q.click(*NEWBIE_LINE)
    q.wait_until(lambda: q.title_showing() == 2, 5, "the second title")
    q.click(*NEWBIE_LINE, button=RIGHT)
    q.wait_until(lambda: q.row_text(5).strip() == "4: Custom", 5, "the menu")
    q.settle()


def click_custom_board(q, height, width, mines):
    click_through_title(q)
    q.click(*CUSTOM_LINE)
    pty_driver.type_board_size(q.pty, height, width, mines)
    q.wait_board(width, height)


class NoMouseQolt(Qolt):
    term = "vt100"
    colours = False


class MouseTest(QoltTestCase):
    def test_a_board_chosen_and_won_by_clicks(self):
        for fake_time in TIMES:
            q = self.launch(fake_time=fake_time)
            click_through_title(q)
            self.assertIsNone(q.find_text("height ="), "a click on the title reached the menu")
            self.assertTrue(q.reports_mouse())
            q.click(*NEWBIE_LINE, split_at=5)
            q.wait_board(10, 10)
            player = Player(q, 10, 10)
            mines = player.learn_mines()
            if mines is not None:
                break
            q.close()
        else:
            self.fail(f"no board among the times {TIMES} could be learnt")

        # A right click flags and a second one takes the flag away, the cursor following.
        x, y = mines[0]
        q.click(*on_cell(x, y), button=RIGHT)
        q.wait_until(lambda: q.glyph(x, y) == "*", 5, "the flag")
        q.settle()
        self.assertEqual(q.red_board_cells(10, 10), [(x, y)])
        # The keys act from where the click left the cursor.
        q.send(b"a" if x > 1 else b"d")
        q.wait_until(lambda: q.cell(y, x + COLUMN_OFFSET).fg == BRIGHT_WHITE, 5, "the move")
        q.click(*on_cell(x, y), button=RIGHT, split_at=8)
        q.wait_until(lambda: q.glyph(x, y) == "#", 5, "the flag taken away")
        q.settle()
        self.assertEqual(q.red_board_cells(10, 10), [(x, y)])

        # The middle button and clicks beside the board do nothing.
        size = q.output_size()
        q.click(*on_cell(1, 1), button=MIDDLE)
        q.click(5, COLUMN_OFFSET)
        q.click(11, COLUMN_OFFSET + 1)
        q.click(3, COLUMN_OFFSET + 11)
        q.settle(0.15)
        self.assertEqual(q.output_size(), size)

        for mine in mines:
            q.click(*on_cell(*mine), button=RIGHT)
        q.wait_until(lambda: q.find_text("you win") is not None, 5, "the win")
        q.settle()
        self.assertTrue(q.alive(), "the win ended without waiting")
        before = q.display()
        q.click(20, 70)
        self.assert_given_back(q, before)

    def test_a_left_click_opens_the_cross_of_its_cell_or_loses_on_a_mine(self):
        q = self.launch(fake_time=TIMES[0])
        click_custom_board(q, 3, 4, 1)
        # Opening (1, 1) shows the first row and column; a safe cell that is left opens
        # the rest of its own, and the mine is the cell that no cross uncovers.
        q.click(*on_cell(1, 1))
        q.wait_until(lambda: q.glyph(1, 1) != "#", 5, "the first opening")
        q.settle()
        if "@" not in "".join(q.board_glyphs(4, 3)):
            self.assertEqual(q.red_board_cells(4, 3), [(1, 1)] if q.glyph(1, 1) != " " else [])
            self.assertTrue(all(q.glyph(x, 1) != "#" for x in range(1, 5)))
            covered = [(x, y) for y in range(1, 4) for x in range(1, 5) if q.glyph(x, y) == "#"]
            for x, y in covered:
                q.click(*on_cell(x, y))
                q.settle()
                if "@" in "".join(q.board_glyphs(4, 3)):
                    break
        q.wait_until(lambda: "@" in "".join(q.board_glyphs(4, 3)), 5, "the loss")
        self.assertEqual(sum(row.count("@") for row in q.board_glyphs(4, 3)), 1)
        at = q.find_text("@")
        self.assertEqual(q.cell(*at).fg, RED)
        self.assertTrue(q.alive(), "the loss ended without waiting")
        before = q.display()
        q.click(*at, button=RIGHT)
        self.assert_given_back(q, before)

    def test_a_double_click_on_a_menu_choice_brings_its_board_covered(self):
        # The first character and the middle of each line: "3" stands where cell (20, 4)
        # of its board will be drawn.
        choices = [(2, 28, 10), (2, 36, 10), (3, 27, 15), (3, 36, 15), (4, 25, 20), (4, 36, 20)]
        for row, col, size in choices:
            with self.subTest(row=row, col=col):
                q = self.launch(fake_time=TIMES[0])
                click_through_title(q)
                q.click(row, col)
                time.sleep(0.12)
                q.click(row, col)
                q.wait_board(size, size)
                q.settle(0.15)
                self.assertEqual(q.board_glyphs(size, size), ["#" * size] * size)
                q.send(b"d")
                q.wait_until(lambda: q.red_board_cells(size, size) == [(2, 1)], 5,
                             "the cursor on (2, 1)")
                self.assertTrue(q.alive())
                q.send(b"\x1b")
                self.assertEqual(q.wait_exit(), 0)
                q.close()

    def test_a_press_whose_release_never_comes_does_not_hold_the_way_out(self):
        def leave(held, way):
            q = self.launch(fake_time=TIMES[0])
            click_through_title(q)
            q.click(*NEWBIE_LINE)
            q.wait_board(10, 10)
            if held:
                # Released outside the window: the terminal never reports it.
                q.send(f"\x1b[<2;{COLUMN_OFFSET + 3};3M".encode())
                q.wait_until(lambda: q.glyph(3, 3) == "*", 5, "the flag")
            q.settle()
            sent = time.monotonic()
            if way == "Escape":
                q.send(b"\x1b")
                self.assertEqual(q.wait_exit(), 0)
                took = q.pty.exited - sent
            else:
                q.signal(signal.SIGTSTP)
                q.wait_until(q.stopped, 5, "qolt to stop")
                took = time.monotonic() - sent
                # What it wrote before it stopped may still be on its way through the pty.
                q.settle()
            self.assertEqual(q.termios_now(), q.termios_before)
            self.assertFalse(q.reports_mouse())
            q.close()
            return took

        for way in ("Escape", "SIGTSTP"):
            with self.subTest(way):
                free = statistics.median(leave(False, way) for _ in range(3))
                held = statistics.median(leave(True, way) for _ in range(3))
                # Waiting for the release would add half a second.
                self.assertLess(held - free, 0.25, f"{way} took {held:.3f} s with a button "
                                                   f"held, {free:.3f} s without")

    def test_clicks_in_number_entry_do_nothing(self):
        q = self.launch()
        click_through_title(q)
        q.click(*CUSTOM_LINE)
        q.wait_until(lambda: q.row_text(6).rstrip().endswith("height ="), 5, "the prompt")
        q.settle()
        screen = q.display()
        for row, col in ((6, 50), CUSTOM_LINE, NEWBIE_LINE, (1, 1)):
            q.click(row, col)
        q.settle(0.15)
        self.assertEqual(q.display(), screen)
        q.send(b"3\r")
        q.wait_until(lambda: q.row_text(7).rstrip().endswith("width ="), 5, "the next prompt")

    def test_reporting_given_back_on_every_way_out(self):
        def escape_in_menu(q):
            click_through_title(q)
            q.send(b"\x1b")

        def escape_in_play(q):
            click_through_title(q)
            q.click(*NEWBIE_LINE)
            q.wait_board(10, 10)
            q.send(b"\x1b")

        def win(q):
            click_custom_board(q, 2, 2, 0)
            q.click(*on_cell(2, 2), button=RIGHT)
            q.wait_until(lambda: q.find_text("you win") is not None, 5, "the win")
            q.settle()
            q.click(10, 10)

        def loss(q):
            click_custom_board(q, 2, 2, 1)
            # Unless (1, 1) holds the mine, its cross leaves only the mine covered.
            q.click(*on_cell(1, 1))
            q.wait_until(lambda: q.glyph(1, 1) != "#", 5, "the first opening")
            q.settle()
            if q.find_text("@") is None:
                q.click(*on_cell(2, 2))
            q.wait_until(lambda: q.find_text("@") is not None, 5, "the loss")
            q.click(10, 10)

        def ctrl_c_in_entry(q):
            click_through_title(q)
            q.click(*CUSTOM_LINE)
            q.wait_until(lambda: q.row_text(6).rstrip().endswith("height ="), 5, "the prompt")
            q.send(b"1\x03")
            q.wait_until(lambda: q.find_text("Hit any key") is not None, 5, "the break")
            q.settle()
            q.click(10, 10)

        def signalled(sig):
            def way(q):
                click_through_title(q)
                q.click(*NEWBIE_LINE)
                q.wait_board(10, 10)
                q.signal(sig)
            return way

        ways = [("Escape in the menu", escape_in_menu, 0), ("Escape in play", escape_in_play, 0),
                ("a win", win, 0), ("a loss", loss, 0), ("Ctrl+C in number entry",
                                                         ctrl_c_in_entry, 0)]
        ways += [(sig.name, signalled(sig), -sig)
                 for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP, signal.SIGQUIT)]
        for name, way, code in ways:
            with self.subTest(name):
                q = self.launch(fake_time=TIMES[0])
                q.wait_until(q.reports_mouse, 5, "mouse reporting")
                way(q)
                self.assertEqual(q.wait_exit(), code)
                self.assertFalse(q.reports_mouse(), "mouse reporting left on")
                self.assertEqual(q.termios_now(), q.termios_before)
                q.close()

    def test_off_while_stopped_and_on_again_once_continued(self):
        q = self.launch()
        click_through_title(q)
        q.click(*NEWBIE_LINE)
        q.wait_board(10, 10)
        q.signal(signal.SIGTSTP)
        q.wait_until(q.stopped, 5, "qolt to stop")
        q.settle()
        self.assertFalse(q.reports_mouse())
        q.signal(signal.SIGCONT)
        q.wait_until(q.reports_mouse, 5, "mouse reporting again")
        q.settle()
        q.click(*on_cell(3, 4), button=RIGHT)
        q.wait_until(lambda: q.glyph(3, 4) == "*", 5, "a click after the continue")
        before = q.display()
        q.send(b"\x1b")
        self.assert_given_back(q, before)

    def test_nothing_asked_of_a_terminal_without_a_mouse_in_its_entry(self):
        q = NoMouseQolt()
        self.addCleanup(q.close)
        q.skip_title(b"1")
        q.wait_board(10, 10)
        q.settle()
        size = q.output_size()
        q.click(*on_cell(4, 4))
        q.settle(0.15)
        self.assertEqual(q.output_size(), size, "a report acted")
        self.assertNotIn(b"\x1b[?1000", q.output())
        self.assertNotIn(b"\x1b[?1006", q.output())
        before = q.display()
        q.send(b"\x1b")
        self.assert_given_back(q, before)


if __name__ == "__main__":
    unittest.main()
