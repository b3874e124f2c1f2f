"""Bytes that are not keys of the game: escape sequences split across writes, mouse
reports that are no click on the game, paste markers and keys the game ignores are never
misread, and a lone Escape still acts at once."""
import time
import unittest

from e2e.harness import Player, QoltTestCase, note

# Each a list of writes; a number between them is a pause in seconds.
NOT_KEYS = (
    ("arrow split after ESC", [b"\x1b", 0.01, b"[A"]),
    ("arrow split after ESC [", [b"\x1b[", 0.01, b"D"]),
    ("SS3 arrow split", [b"\x1bO", 0.01, b"B"]),
    ("st's Delete, Insert and Ctrl+Delete", [b"\x1b[P", b"\x1b[4h", b"\x1b[M"]),
    ("Alt+[ and Alt+Shift+O with nothing after", [b"\x1b[", 0.1, b"\x1bO", 0.1]),
    # The terminal reports the mouse here: only presses on a board cell or a menu line act.
    ("SGR mouse press on neither the board nor a menu line", [b"\x1b[<0;60;5M"]),
    ("SGR mouse release", [b"\x1b[<0;12;5m"]),
    ("SGR drag and wheel", [b"\x1b[<32;12;5M", b"\x1b[<64;12;5M", b"\x1b[<65;12;5M"]),
    ("bracketed paste markers", [b"\x1b[200~", b"\x1b[201~"]),
    ("paste markers split", [b"\x1b[20", 0.01, b"0~", b"\x1b[201", 0.01, b"~"]),
)


class NotKeysTest(QoltTestCase):
    def assert_never_misread(self, q):
        screen = q.display()
        for name, writes in NOT_KEYS:
            with self.subTest(name):
                size = q.output_size()
                for write in writes:
                    if isinstance(write, float):
                        time.sleep(write)
                    else:
                        q.send(write)
                # Longer than the wait that settles a lone Escape.
                q.settle(0.15)
                self.assertTrue(q.alive(), "read as Escape")
                self.assertEqual(q.output_size(), size, "something was drawn")
                self.assertEqual(q.display(), screen)

    def test_in_the_menu(self):
        q = self.launch()
        q.skip_title(b"x")
        q.wait_until(lambda: q.row_text(5).strip() == "4: Custom", 5, "the menu")
        q.settle()
        self.assert_never_misread(q)
        q.send(b"1")
        q.wait_board(10, 10)

    def test_in_play(self):
        q = self.launch()
        q.skip_title(b"1")
        q.wait_board(10, 10)
        player = Player(q, 10, 10)
        # Away from the edges, so that a misread w, a, s or d would move the cursor.
        player.move_to(3, 3)
        self.assert_never_misread(q)
        self.assertEqual(q.red_board_cells(10, 10), [(3, 3)])
        player.move_to(4, 3)
        self.assertEqual(q.red_board_cells(10, 10), [(4, 3)])

    def test_ctrl_with_left_or_right_edits_nothing_in_number_entry(self):
        # Ctrl+Left and Ctrl+Right are keys of their own on a PC keyboard, which the line
        # editor does not know; Home and Left move as ever.
        lines = ((b"12\x1b[1;5D3", "123"), (b"12\x1b[H\x1b[1;5C3", "312"),
                 (b"12\x1b[D3", "132"))
        for typed, shown in lines:
            with self.subTest(shown=shown):
                q = self.launch()
                q.skip_title(b"4")
                q.wait_until(lambda: q.row_text(6).rstrip().endswith("height ="), 5, "the prompt")
                q.send(typed)
                q.wait_until(lambda: q.row_text(6).rstrip().endswith("= " + shown), 5,
                             f"the line {shown}")
                q.close()

    def test_lone_escape_ends_play_within_moments(self):
        q = self.launch()
        q.skip_title(b"1")
        q.wait_board(10, 10)
        q.settle()
        before = q.display()
        sent = time.monotonic()
        q.send(b"\x1b")
        self.assert_given_back(q, before)
        latency = q.event_time("exit") - sent
        note(f"lone Escape to exit: {latency * 1000:.1f} ms")
        self.assertLess(latency, 0.5)


if __name__ == "__main__":
    unittest.main()
