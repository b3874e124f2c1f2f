"""The title, the menu, the presets and the custom entry, on the real terminal."""
import time
import unittest

from e2e.harness import BRIGHT_WHITE, LIGHT_GREY, RED, QoltTestCase

CREDIT_LINE = "   MV42                                            by orlenk "
LETTER_CELLS = ((8, 22), (28, 41), (45, 56), (60, 74))
MENU = (
    ("                       Select your difficulty level", BRIGHT_WHITE),
    ("                           1: Newbie: 10x10", 2),
    ("                          2: Advancer: 15x15", 3),
    ("                        3: Professional: 20x20", 4),
    ("                              4: Custom", 5),
)
HEIGHT = "                              height = "
WIDTH = "                              width = "
BOMBS = "                         number of bombs = "
MAGENTA = 5


class TitleTest(QoltTestCase):
    def assert_title(self, q, fg, blink):
        blank = " " * 80
        self.assertEqual(q.row_text(1), blank)
        self.assertEqual(q.row_text(2), blank)
        for row in range(3, 22):
            text = q.row_text(row)
            self.assertEqual(set(text) - {"#", " "}, set(), f"art row {row}")
            outside = text[:7] + text[22:27] + text[41:44] + text[56:59] + text[74:]
            self.assertEqual(outside.strip(), "", f"art row {row} outside the letters")
        for first, last in LETTER_CELLS:
            self.assertTrue(any("#" in q.row_text(row)[first - 1:last] for row in range(3, 22)))
        self.assertEqual(q.row_text(22), blank)
        self.assertEqual(q.row_text(23), CREDIT_LINE.ljust(80))
        self.assertEqual(q.row_text(24), blank)
        self.assertEqual(q.row_text(25), blank)
        for row in range(1, 25):
            for col in range(1, 81):
                cell = q.cell(row, col)
                self.assertEqual(cell.bg, 0, f"background at {(row, col)}")
                if cell.char != " ":
                    self.assertEqual((cell.fg, cell.blink), (fg, blink), f"cell {(row, col)}")

    def test_title_shows_twice_for_two_seconds_each_then_the_menu(self):
        q = self.launch()
        q.wait_until(lambda: q.title_showing() == 1, 5, "the first title")
        first = time.monotonic()
        self.assert_title(q, LIGHT_GREY, False)
        self.assertTrue(q.cursor_hidden)
        q.wait_until(lambda: q.title_showing() == 2, 5, "the second title")
        second = time.monotonic()
        self.assert_title(q, RED, True)
        q.wait_until(lambda: q.row_text(1).strip() == MENU[0][0].strip(), 5, "the menu")
        menu = time.monotonic()
        self.assertGreater(second - first, 1.8)
        self.assertLess(second - first, 3.0)
        self.assertGreater(menu - second, 1.8)
        self.assertLess(menu - second, 3.0)

    def test_key_during_the_first_title_ends_that_pause_and_chooses_the_board(self):
        q = self.launch()
        q.wait_until(lambda: q.title_showing() == 1, 5, "the first title")
        sent = time.monotonic()
        q.send(b"1")
        q.wait_until(lambda: q.title_showing() == 2, 5, "the second title")
        second = time.monotonic()
        self.assertLess(second - sent, 0.5)
        # The key still waiting does not cut the second pause; the menu then reads it.
        q.wait_board(10, 10)
        self.assertGreater(time.monotonic() - second, 1.8)
        before = q.display()
        q.send(b"\x1b")
        self.assert_given_back(q, before)


class MenuTest(QoltTestCase):
    def test_menu_rows_and_colours_and_the_keys_it_ignores(self):
        q = self.launch()
        q.skip_title(b"x")
        q.wait_until(lambda: q.row_text(5).strip() == "4: Custom", 5, "the menu")
        q.settle()
        for row, (text, fg) in enumerate(MENU, 1):
            self.assertEqual(q.row_text(row), text.ljust(80))
            colours = {(c.fg, c.bg) for c in map(lambda col: q.cell(row, col), range(1, 81))
                       if c.char != " "}
            self.assertEqual(colours, {(fg, 0)}, f"menu row {row}")
        for row in range(6, 26):
            self.assertEqual(q.row_text(row).strip(), "")
        self.assertTrue(q.cursor_hidden)
        menu = q.display()
        for key in (b"5", b"0", b"9", b"a", b" ", b"\r", b"\x1b[B", b"\x1bOP", b"\x1b[15~"):
            with self.subTest(key=key):
                size = q.output_size()
                q.send(key)
                q.settle(0.1)
                self.assertEqual(q.output_size(), size, "the menu redrew")
                self.assertEqual(q.display(), menu)
                self.assertTrue(q.alive())
        q.send(b"\x1b")
        self.assert_given_back(q, menu)

    def test_each_preset_gives_its_board(self):
        for key, size in ((b"1", 10), (b"2", 15), (b"3", 20)):
            with self.subTest(key=key):
                q = self.launch()
                q.skip_title(key)
                q.wait_board(size, size)
                self.assertEqual(q.covered_board_size(), (size, size))
                before = q.display()
                q.send(b"\x1b")
                self.assert_given_back(q, before)


class CustomEntryTest(QoltTestCase):
    def enter_custom(self):
        q = self.launch()
        q.skip_title(b"4")
        q.wait_until(lambda: q.row_text(6).rstrip() == HEIGHT.rstrip(), 5, "the height prompt")
        q.settle()
        return q

    def type_line(self, q, line, prompt_row, prompt):
        q.send(line)
        q.wait_until(lambda: q.row_text(prompt_row).rstrip() == prompt.rstrip(), 5,
                     f"{prompt.strip()!r} on row {prompt_row}")
        q.settle()

    def test_refusals_overflows_and_the_fallback_board(self):
        q = self.enter_custom()
        self.assertEqual(q.row_text(6), HEIGHT.ljust(80))
        self.assertFalse(q.cursor_hidden)
        self.assertEqual(q.cursor, (6, len(HEIGHT) + 1))
        self.assertEqual({q.cell(6, col).fg for col in range(31, 39)}, {MAGENTA})

        self.type_line(q, "abc\r", 9, HEIGHT)
        self.assertEqual(q.row_text(6).rstrip(), HEIGHT + "abc")
        self.assertEqual(q.row_text(7).strip(), "")
        self.assertEqual(q.row_text(8).rstrip(), "Redo from start")
        self.assertEqual(q.cursor, (9, len(HEIGHT) + 1))

        self.type_line(q, "1e39\r", 13, HEIGHT)
        self.assertEqual(q.row_text(10).strip(), "")
        self.assertEqual(q.row_text(11).rstrip(), "Overflow")
        self.assertEqual(q.row_text(12).rstrip(), "Redo from start")

        self.type_line(q, "5\r", 14, WIDTH)
        self.type_line(q, "70\r", 15, BOMBS)
        self.type_line(q, "40000\r", 19, BOMBS)
        self.assertEqual(q.row_text(17).rstrip(), "Overflow")
        self.assertEqual(q.row_text(18).rstrip(), "Redo from start")
        # Width 70 is out of bounds: the 20 x 20 board, without a word.
        q.send("3\r")
        q.wait_board(20, 20)
        self.assertTrue(q.cursor_hidden)
        before = q.display()
        q.send(b"\x1b")
        self.assert_given_back(q, before)

    def test_accepted_board_keeps_a_height_typed_before_a_refused_width(self):
        q = self.enter_custom()
        self.type_line(q, "3\r", 7, WIDTH)
        self.type_line(q, "x\r", 10, WIDTH)
        self.type_line(q, "7\r", 11, BOMBS)
        q.send("0\r")
        q.wait_board(7, 3)
        # No mine: the first flag wins, and the message goes below the cursor's row.
        q.send(b"\r")
        q.wait_until(lambda: q.row_text(2).startswith("you win"), 5, "you win")
        q.settle()
        self.assertEqual(q.row_text(2), "you win" + "#####".ljust(73))
        before = q.display()
        q.send(b"x")
        self.assert_given_back(q, before)

    def test_ctrl_c_in_number_entry_breaks_off_after_a_key(self):
        q = self.enter_custom()
        q.send(b"12\x03")
        q.wait_until(lambda: q.row_text(8).rstrip() == "Hit any key to return to system", 5,
                     "the break message")
        q.settle()
        self.assertEqual(q.row_text(6).rstrip(), HEIGHT + "12")
        self.assertEqual(q.row_text(7).rstrip(), "*Break*")
        self.assertTrue(q.alive())
        before = q.display()
        q.send(b"x")
        self.assert_given_back(q, before)


if __name__ == "__main__":
    unittest.main()
