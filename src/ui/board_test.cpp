/*
 * Checks what draw_board and redraw_cursor leave on the screen: glyphs, colours, the text cursor's
 * place and the remembered positions. Where a test needs a move or an opened cell, it sets the
 * state and shown_grid by hand, so no key handling takes part. The last test covers glyph_text
 * alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/game_test_support.h"

namespace qolt::game_test {
namespace {

using BoardTest = GameTest;

TEST_F(BoardTest, CoveredBoardWithTheCursorAtTheTopLeft) {
    lay_out({".......", ".......", ".......", "......."});
    // Left-overs of an earlier screen must go.
    console.print_line("left over");
    // Row 20 lies below the four-row board, so drawing the cells would not cover this text;
    // clearing the screen has to remove it.
    console.move_cursor(20, 30);
    console.print_line("more");
    game.draw_board();
    game.redraw_cursor();

    for (int row = 1; row <= Screen::ROWS; ++row) {
        const std::string want =
            row <= 4 ? "     #######" + std::string(68, ' ') : std::string(80, ' ');
        EXPECT_EQ(console.screen().row_text(row), want) << "row " << row;
    }
    expect_board_colours(ScreenPlace{1, 6});
    // print_line ends by moving to the next row: the cursor cell was printed on row 1, so the text
    // cursor rests at row 2, column 1.
    EXPECT_EQ(console.screen().cursor_row(), 2);
    EXPECT_EQ(console.screen().cursor_col(), 1);
    EXPECT_EQ(console.screen().foreground(), 15);
    EXPECT_EQ(console.screen().background(), 0);
    EXPECT_FALSE(console.screen().blinking());
    EXPECT_EQ(game.state.cursor_x, 1);
    EXPECT_EQ(game.state.cursor_y, 1);
    EXPECT_EQ(game.state.prev_x, 1);
    EXPECT_EQ(game.state.prev_y, 1);
}

TEST_F(BoardTest, DrawBoardLeavesNoCellRed) {
    lay_out({"...", "..."});
    game.draw_board();
    expect_board_colours(std::nullopt);
}

TEST_F(BoardTest, LargestBoardEndsAtColumn74AndRow23WithoutScrolling) {
    game.state.board_width = 69;
    game.state.board_height = 23;
    game.state.bomb_count = 0;
    game.generate_minefield();
    game.draw_board();
    // The last cell is printed on row 23 and its line end leads to row 24 of 25, so nothing
    // scrolls.
    EXPECT_EQ(console.screen().cursor_row(), 24);
    game.state.cursor_x = 69;
    game.state.cursor_y = 23;
    game.redraw_cursor();

    const std::string board_row = "     " + std::string(69, '#') + "      ";
    for (int row = 1; row <= 23; ++row) EXPECT_EQ(console.screen().row_text(row), board_row);
    EXPECT_EQ(console.screen().row_text(24), std::string(80, ' '));
    EXPECT_EQ(console.screen().row_text(25), std::string(80, ' '));
    EXPECT_EQ(console.screen().cell(23, 74).fg, 4);
    EXPECT_EQ(console.screen().cursor_row(), 24);
}

TEST_F(BoardTest, CellLeftShowsItsGlyphInWhiteAndTheNewCellIsRed) {
    lay_out({"....", "...."});
    game.draw_board();
    game.redraw_cursor();
    game.shown_grid(1, 1) = GLYPH_FLAG;
    game.shown_grid(2, 1) = '3';
    game.state.cursor_x = 2;
    game.redraw_cursor();
    EXPECT_EQ(shown_rows(), (std::vector<std::string>{"*3##", "####"}));
    expect_board_colours(ScreenPlace{1, 7});
    EXPECT_EQ(game.state.prev_x, 2);
    EXPECT_EQ(game.state.prev_y, 1);
}

TEST_F(BoardTest, CursorThatStaysRedrawsItsChangedCellInRed) {
    lay_out({"....", "...."});
    game.draw_board();
    game.state.cursor_x = 3;
    game.state.cursor_y = 2;
    game.redraw_cursor();
    // The cursor and the previous place are equal now, so redraw_cursor prints (3, 2) twice, white
    // and then red; in the other order the cell would end white.
    game.shown_grid(3, 2) = GLYPH_FLAG;
    game.redraw_cursor();
    EXPECT_EQ(shown_rows(), (std::vector<std::string>{"####", "##*#"}));
    expect_board_colours(ScreenPlace{2, 8});
    EXPECT_EQ(console.screen().cursor_row(), 3);
    EXPECT_EQ(console.screen().cursor_col(), 1);
}

TEST(GlyphText, DoesNotHoldOnToItsArgument) {
    // The counter is an int because a char could not reach 256. Code 0 is checked after the loop,
    // as its text is empty.
    for (int code = 1; code < 256; ++code) {
        SCOPED_TRACE(code);
        char glyph = static_cast<char>(code);
        const std::string_view text = glyph_text(glyph);
        // Overwrites the argument with a different character, so that a view into it would no
        // longer match below.
        glyph = GLYPH_HIDDEN == glyph ? GLYPH_FLAG : GLYPH_HIDDEN;
        EXPECT_EQ(text, std::string(1, static_cast<char>(code)));
        EXPECT_EQ(glyph_text(static_cast<char>(code)), text);
    }
    EXPECT_EQ(glyph_text('\0'), "");
}

}  // namespace
}  // namespace qolt::game_test
