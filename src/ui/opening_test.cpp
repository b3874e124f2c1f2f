/*
 * Opens cells through the key loop and checks what Space uncovers, and what the screen shows when
 * it hits a mine. An opening reaches along the cursor's row and column only, passing over mines.
 * After a loss the screen and the shown grid differ on purpose, so the two are compared with
 * separate expectations.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/game_test_support.h"

namespace qolt::game_test {
namespace {

TEST(Opening, SpaceUncoversTheCursorsRowAndColumn) {
    struct Case {
        const char* name;
        std::vector<std::string_view> layout;
        const char* keys;  // Space last
        std::vector<std::string> rows;
        float flagged_mines;
    };
    // In these cases a cell without neighbouring mines shows "%" above or beside the cursor, but a
    // blank on the cursor cell and below it. The first script flags (1,1), (6,3) and (7,3) and
    // returns to (4,3) before Space.
    const Case cases[] = {
        // Flags: (1,1) off the cross stays; (6,3) on a mine-free cell of the cross is
        // replaced by its count; (7,3) on a mine stays. The row's mine (2,3) is passed over.
        {"middle of the board",
         {".....*.", "*......", ".*....*", ".......", ".......", "...*..."},
         "\rdddddss\rd\raaa ",
         {"*##%###", "###%###", "2#1 %1*", "### ###", "###1###", "#######"},
         1},
        {"cell (1,1)",
         {".....", "....*", "*....", "....."},
         " ",
         {" %%11", "1####", "#####", "1####"},
         0},
        {"bottom row", {"*...", "....", "...."}, "ddss ", {"##%#", "##%#", "%% %"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameRig rig;
        rig.lay_out(c.layout);
        rig.backend.type_text(c.keys);
        rig.backend.type(key::plain(key::ESCAPE));
        EXPECT_EQ(rig.run_loop(), Ending::LEFT);

        EXPECT_EQ(rig.grid_rows(), c.rows);
        EXPECT_EQ(rig.shown_rows(), c.rows);
        EXPECT_EQ(rig.game.state.flagged_mines, c.flagged_mines);
        const int x = to_index(rig.game.state.cursor_x);
        const int y = to_index(rig.game.state.cursor_y);
        EXPECT_EQ(rig.game.shown_grid(x, y), GLYPH_BLANK);
        rig.expect_board_colours(ScreenPlace{y, x + COLUMN_OFFSET});
    }
}

// The opened cell (1,1) touches the mine (2,2), so it shows 1 where the cases above show a blank.
TEST(Opening, CursorCellWithACountKeepsItsDigit) {
    GameRig rig;
    rig.lay_out({"...", ".*.", "..."});
    rig.backend.type_text(" ");
    rig.backend.type(key::plain(key::ESCAPE));
    EXPECT_EQ(rig.run_loop(), Ending::LEFT);
    EXPECT_EQ(rig.shown_rows(), (std::vector<std::string>{"111", "1##", "1##"}));
}

using LossTest = GameTest;

TEST_F(LossTest, OpeningAMineShowsEveryMineInRedAndEndsAfterAKey) {
    lay_out({"*...*", ".....", ".*..."});
    // Flag the mine (1,1) and the mine-free (3,1), then open the mine (2,3).
    // "q" is typed before the loss and must not end the wait.
    backend.type_text("\rdd\rass q");
    backend.type("x", Millis{1000});
    EXPECT_EQ(run_loop(), Ending::LOST);

    EXPECT_EQ(backend.now(), Millis{1000});
    // The flag on the mine (1,1) has given way to "@", but the one on the mine-free (3,1) still
    // shows as "*".
    EXPECT_EQ(shown_rows(), (std::vector<std::string>{"@#*#@", "#####", "#@###"}));
    for (int y = 1; y <= 3; ++y) {
        for (int x = 1; x <= 5; ++x) {
            const bool mine = game.mine_grid(x, y) == MINE_MARK;
            EXPECT_EQ(board_cell(x, y).fg, mine ? 4 : 15) << "(" << x << ", " << y << ")";
            EXPECT_EQ(board_cell(x, y).bg, 0) << "(" << x << ", " << y << ")";
        }
    }
    // No message anywhere.
    for (int row = 1; row <= Screen::ROWS; ++row) {
        std::string text = console.screen().row_text(row);
        // Blanks out the five board cells, which start at index 5, so that the rest of the row can
        // be compared with spaces.
        if (row <= 3) text.replace(5, 5, 5, ' ');
        EXPECT_EQ(text, std::string(80, ' ')) << "row " << row;
    }
    // The grid still has both flags and no mine glyph: the mines were only printed.
    EXPECT_EQ(grid_rows(), (std::vector<std::string>{"*#*##", "#####", "#####"}));
    EXPECT_EQ(game.state.flagged_mines, 1);
    EXPECT_EQ(console.screen().foreground(), 4);
}

}  // namespace
}  // namespace qolt::game_test
