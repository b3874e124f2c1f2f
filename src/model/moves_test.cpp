/*
 * Tests the moves on a small fixed board whose counts are written out by hand, so that no random
 * layout is involved. Each test that needs a board builds its own Board, places the cursor through
 * the constructor or the state, and calls open_cell or toggle_flag directly. The results are read
 * from the return value, the list of uncovered cells, the flag tally and the shown rows.
 */
#include "model/moves.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qolt {
namespace {

TEST(CountGlyph, ZeroGivesTheZeroGlyphOtherCountsTheirDigit) {
    EXPECT_EQ(count_glyph(0, GLYPH_EMPTY), GLYPH_EMPTY);
    EXPECT_EQ(count_glyph(0, GLYPH_BLANK), GLYPH_BLANK);
    // A cell has at most eight neighbours, so these are the nonzero counts that a board can
    // produce.
    for (std::int16_t count = 1; count <= 8; ++count) {
        EXPECT_EQ(count_glyph(count, GLYPH_BLANK), static_cast<char>('0' + count));
    }
}

// A 4 x 3 board with mines at (1,1) and (4,3), every cell covered, the cursor at (x, y).
struct Board {
    Board(float x, float y) {
        state.board_width = 4;
        state.board_height = 3;
        state.bomb_count = 2;
        state.cursor_x = x;
        state.cursor_y = y;
        // The mine grid reaches one cell past the board on each side, as generate_minefield makes
        // it; the shown grid ends at the board's last column and row.
        mines = MineGrid(5, 4, 0);
        shown = ShownGrid(4, 3, '\0');
        // One string per row, with '*' for a mine. The strings count from 0 and the board from 1,
        // hence the - 1 in the lookup. The digits must agree with the mines: (3,2) is 1 because it
        // touches (4,3) diagonally.
        const std::vector<std::string> counts{"*100", "1111", "001*"};
        for (int y0 = 1; y0 <= 3; ++y0) {
            for (int x0 = 1; x0 <= 4; ++x0) {
                const char c =
                    counts[static_cast<std::size_t>(y0 - 1)][static_cast<std::size_t>(x0 - 1)];
                mines(x0, y0) = c == '*' ? MINE_MARK : static_cast<std::int16_t>(c - '0');
                shown(x0, y0) = GLYPH_HIDDEN;
            }
        }
    }
    std::string shown_row(int y) const {
        std::string row;
        // The full block is swapped for '%', so expected rows can be plain text and still tell it
        // from a blank.
        for (int x = 1; x <= 4; ++x) row.push_back(shown(x, y) == GLYPH_EMPTY ? '%' : shown(x, y));
        return row;
    }
    GameState state;
    MineGrid mines;
    ShownGrid shown;
};

TEST(OpenCell, DecidesWithoutDrawingAndListsTheCellsInTheSweepsOrder) {
    Board board(2, 2);
    std::vector<BoardPlace> uncovered;
    EXPECT_EQ(open_cell(board.state, board.mines, board.shown, uncovered), Opening::UNCOVERED);
    // Row from the left to the cursor, row from the cursor to the right, column from the
    // top to the cursor, column from the cursor down.
    const std::vector<BoardPlace> order{{1, 2}, {2, 2}, {2, 2}, {3, 2}, {4, 2},
                                        {2, 1}, {2, 2}, {2, 2}, {2, 3}};
    EXPECT_EQ(uncovered, order);
    EXPECT_EQ(board.shown_row(1), "#1##");
    EXPECT_EQ(board.shown_row(2), "1111");
    // (2,3) has a count of 0 and is reached only by the downward sweep, so it shows a blank and
    // not the full block.
    EXPECT_EQ(board.shown_row(3), "# ##");
}

TEST(OpenCell, MinesAreLeftOutOfTheSweeps) {
    Board board(4, 1);
    std::vector<BoardPlace> uncovered;
    EXPECT_EQ(open_cell(board.state, board.mines, board.shown, uncovered), Opening::UNCOVERED);
    // The row sweeps pass over the mine at (1,1), write the count 1 and then full blocks for the
    // zeros at (3,1) and (4,1). The downward sweep then turns the cursor cell (4,1) blank.
    EXPECT_EQ(board.shown_row(1), "#1% ");
    EXPECT_EQ(board.shown_row(3), "####");
    // The extra parentheses keep the comma inside the braces from splitting the macro's argument.
    for (const BoardPlace& place : uncovered) EXPECT_FALSE(place == (BoardPlace{1, 1}));
}

TEST(OpenCell, AFlagOrAMineUncoversNothing) {
    struct Case {
        const char* name;
        float x, y;
        bool flagged;
        Opening opening;
    };
    // The first row holds both a flag and a mine, so it fixes the order of the two checks: the
    // flag wins.
    const Case cases[] = {
        {"flag on a mine", 1, 1, true, Opening::FLAGGED},
        {"flag on a free cell", 2, 2, true, Opening::FLAGGED},
        {"mine", 4, 3, false, Opening::MINE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Board board(c.x, c.y);
        if (c.flagged) board.shown(static_cast<int>(c.x), static_cast<int>(c.y)) = GLYPH_FLAG;
        // Copied after the flag is set, so the comparison below shows that open_cell itself
        // changed nothing.
        const ShownGrid before = board.shown;
        std::vector<BoardPlace> uncovered;
        EXPECT_EQ(open_cell(board.state, board.mines, board.shown, uncovered), c.opening);
        EXPECT_TRUE(uncovered.empty());
        for (int y = 1; y <= 3; ++y) {
            for (int x = 1; x <= 4; ++x) EXPECT_EQ(board.shown(x, y), before(x, y));
        }
    }
}

// The steps build on one another. The flag set on the free cell (2,1) stays to the end, so the win
// comes with three flags on the board but two on mines, which equals bomb_count.
TEST(ToggleFlag, WonExactlyWhenTheFlaggedMinesReachTheMineCount) {
    Board board(1, 1);
    EXPECT_FALSE(toggle_flag(board.state, board.mines, board.shown));
    EXPECT_EQ(board.state.flagged_mines, 1);
    board.state.cursor_x = 2;
    EXPECT_FALSE(toggle_flag(board.state, board.mines, board.shown)) << "a free cell counts not";
    board.state.cursor_x = 1;
    EXPECT_FALSE(toggle_flag(board.state, board.mines, board.shown));
    EXPECT_EQ(board.state.flagged_mines, 0);
    EXPECT_EQ(board.shown(1, 1), GLYPH_HIDDEN);
    EXPECT_FALSE(toggle_flag(board.state, board.mines, board.shown));
    board.state.cursor_x = 4;
    board.state.cursor_y = 3;
    EXPECT_TRUE(toggle_flag(board.state, board.mines, board.shown));
    EXPECT_EQ(board.state.flagged_mines, 2);
}

}  // namespace
}  // namespace qolt
