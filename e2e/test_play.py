"""Whole games on the real terminal: won by reading the screen, and lost."""
import re
import unittest

import pyte

from e2e.harness import (BRIGHT_WHITE, COLUMN_OFFSET, RED, EmulatorScreen, Player,
                         QoltTestCase)

# Times of day to try in turn; each fixes the mines of a run.
TIMES = tuple(f"12:00:{second:02}" for second in range(10))


def neighbours(x, y, width, height):
    return [(i, j) for i in range(x - 1, x + 2) for j in range(y - 1, y + 2)
            if (i, j) != (x, y) and 1 <= i <= width and 1 <= j <= height]


def choose(key):
    return lambda q: q.skip_title(key)


def choose_custom(height, width, mines):
    return lambda q: q.choose_custom_board(height, width, mines)


class PlayTest(QoltTestCase):
    def assert_counts_match(self, q, width, height, mines):
        """Every opened cell shows how many of `mines` are its neighbours."""
        mines = set(mines)
        for y in range(1, height + 1):
            for x in range(1, width + 1):
                glyph = q.glyph(x, y)
                if glyph in "#*@" or (x, y) in mines:
                    continue
                count = sum(n in mines for n in neighbours(x, y, width, height))
                want = str(count) if count else ("█", " ")
                self.assertIn(glyph, want, f"cell {(x, y)} beside {count} mines\n{q.dump()}")

    def win(self, q, player, mines):
        """Flags every mine, the lowest last; returns the last mine's row and the board
        as it was before its flag."""
        order = sorted(mines, key=lambda m: (m[1], m[0]))
        for x, y in order[:-1]:
            player.move_to(x, y)
            player.flag()
            self.assertEqual(q.glyph(x, y), "*")
            self.assertIsNone(q.find_text("you win"), f"won early at {(x, y)}")
        x, y = order[-1]
        player.move_to(x, y)
        board = q.board_glyphs(player.width, player.height)
        player.flag()
        q.wait_until(lambda: q.find_text("you win") is not None, 5, "you win")
        q.settle()
        return y, board

    def test_mines_follow_the_time_of_day(self):
        def first_opening(fake_time):
            q = self.launch(fake_time=fake_time)
            q.skip_title(b"1")
            q.wait_board(10, 10)
            Player(q, 10, 10).open()
            board = q.board_glyphs(10, 10)
            q.close()
            return board

        first = first_opening(TIMES[0])
        self.assertEqual(first_opening(TIMES[0]), first)
        self.assertNotEqual(first_opening(TIMES[1]), first)

    def test_whole_game_won_by_learning_the_mines_from_opened_crosses(self):
        q, player, mines = self.learn_a_board(choose(b"1"), 10, 10, TIMES)
        self.assertEqual(len(mines), 25)
        self.assert_counts_match(q, 10, 10, mines)
        y, _ = self.win(q, player, mines)
        message_row = y + 1
        self.assertEqual(q.row_text(message_row)[:7], "you win")
        self.assertEqual(q.cell(message_row, 1).fg, BRIGHT_WHITE)
        # The winning flag is never drawn: the cell still shows its "#", in red.
        x = player.x
        self.assertEqual((q.glyph(x, y), q.cell(y, x + COLUMN_OFFSET).fg), ("#", RED))
        self.assertTrue(q.alive(), "the win ended without waiting for a key")
        before = q.display()
        q.send(b"x")
        self.assert_given_back(q, before)

    def test_loss_shows_every_mine_in_red_and_leaves_the_rest(self):
        q, player, mines = self.learn_a_board(choose(b"2"), 15, 15, TIMES)
        self.assertEqual(len(mines), 40)
        flagged_mine, opened_mine = mines[0], mines[-1]
        safe = next((x, y) for y in range(1, 16) for x in range(1, 16)
                    if (x, y) not in mines)
        for cell in (flagged_mine, safe):
            player.move_to(*cell)
            player.flag()
            self.assertEqual(q.glyph(*cell), "*")
        player.move_to(*opened_mine)
        before = q.board_glyphs(15, 15)
        self.assertFalse(player.open())
        q.settle()
        for y in range(1, 16):
            for x in range(1, 16):
                cell = q.cell(y, x + COLUMN_OFFSET)
                if (x, y) in mines:
                    self.assertEqual((cell.char, cell.fg, cell.bg), ("@", RED, 0), f"{(x, y)}")
                else:
                    self.assertEqual(cell.char, before[y - 1][x - 1], f"{(x, y)} changed")
        self.assertEqual(q.cell(safe[1], safe[0] + COLUMN_OFFSET).fg, BRIGHT_WHITE)
        self.assertEqual(sum(row.count("@") for row in q.display()), 40)
        for row in range(16, 26):
            self.assertEqual(q.row_text(row).strip(), "", "a message after the loss")
        self.assertTrue(q.alive(), "the loss ended without waiting for a key")
        before = q.display()
        q.send(b"x")
        self.assert_given_back(q, before)

    def test_whole_game_on_a_terminal_of_24_rows_draws_nothing_below_them(self):
        width, height, bombs = 20, 23, 40
        q, player, mines = self.learn_a_board(
            choose_custom(height, width, bombs), width, height, TIMES, rows=24,
            wanted=lambda found: any(y == height for _, y in found))
        self.assertEqual(len(mines), bombs)
        self.assert_counts_match(q, width, height, mines)
        y, board = self.win(q, player, mines)
        self.assertEqual(y, height)
        # Below the last board row the message's line end moves the rows up one.
        self.assertEqual(q.row_text(height)[:7], "you win")
        self.assertEqual(q.board_glyphs(width, height - 1), board[1:])
        self.assertEqual(q.row_text(24).strip(), "")
        # The same bytes on a terminal of 25 rows: identical, with row 25 never touched.
        tall = EmulatorScreen(80, 25)
        pyte.ByteStream(tall).feed(q.output())
        self.assertEqual(tall.display[:24], q.screen.display)
        self.assertEqual(tall.display[24].strip(), "")
        self.assertIsNone(re.search(rb"\x1b\[25[;H]", q.output()))
        before = q.display()
        q.send(b"x")
        self.assert_given_back(q, before)


if __name__ == "__main__":
    unittest.main()
