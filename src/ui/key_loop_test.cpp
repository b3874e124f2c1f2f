/*
 * Plays scripted keystrokes through the key loop on small hand-laid boards, then compares the
 * ending, the grids, the screen and the virtual clock with what the script should give. The whole
 * script is queued before the loop starts, because the loop returns only when the run ends: a
 * script closes with Escape, or with a winning Enter and one more key for the wait that follows.
 * Where a test asks what a single key writes, marking is switched on and a 10 ms gap parts that
 * key from the setup keys, so the setup's own drawing is left out.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/game_test_support.h"

namespace qolt::game_test {
namespace {

const std::string ESCAPE = key::plain(key::ESCAPE);

// Looks at one row at a time, so text that ran over from one row to the next would not be found.
// Rows count from 1.
bool screen_shows(const Screen& screen, std::string_view text) {
    for (int row = 1; row <= Screen::ROWS; ++row) {
        if (screen.row_text(row).find(text) != std::string::npos) return true;
    }
    return false;
}

// The board is 4 wide and 3 high, with no mines. The longest setup, "dwsssadd", also bumps into
// edges on its way: right to (2,1), up blocked, down to (2,3), the third "s" blocked, left to
// (1,3), then right twice to (3,3), from where "w" goes to (3,2).
TEST(KeyLoop, MovesStepOneCellAndStopAtTheEdges) {
    struct Case {
        const char* setup;  // typed first
        const char* key;    // typed after it, on its own
        // Where the setup leaves the cursor. It is not compared with the state directly, but a
        // wrong value shows up in the list of written places.
        int from_x, from_y;
        int to_x, to_y;
    };
    const Case cases[] = {
        {"", "d", 1, 1, 2, 1},      {"", "s", 1, 1, 1, 2},      {"dd", "a", 3, 1, 2, 1},
        {"ss", "w", 1, 3, 1, 2},    {"", "D", 1, 1, 2, 1},      {"", "S", 1, 1, 1, 2},
        {"dd", "A", 3, 1, 2, 1},    {"ss", "W", 1, 3, 1, 2},    {"", "w", 1, 1, 1, 1},
        {"", "a", 1, 1, 1, 1},      {"ddd", "d", 4, 1, 4, 1},   {"ss", "s", 1, 3, 1, 3},
        {"dddss", "D", 4, 3, 4, 3}, {"dddss", "S", 4, 3, 4, 3}, {"dwsssadd", "w", 3, 3, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("after \"") + c.setup + "\" the key \"" + c.key + "\"");
        GameRig rig;
        rig.lay_out({"....", "....", "...."});
        rig.backend.marking = true;
        rig.backend.type_text(c.setup);
        // The gap makes this key a separate arrival. Typed without it, the key would run together
        // with the setup and the cells drawn by both would be mixed.
        rig.backend.type(c.key, Millis{10});
        rig.backend.type(ESCAPE);
        EXPECT_EQ(rig.run_loop(), Ending::LEFT);

        EXPECT_EQ(rig.game.state.cursor_x, static_cast<float>(c.to_x));
        EXPECT_EQ(rig.game.state.cursor_y, static_cast<float>(c.to_y));
        EXPECT_EQ(rig.shown_rows(), (std::vector<std::string>{"####", "####", "####"}));
        // Screen places are row first and column second, the reverse of the board's (x, y), and
        // the board starts to the right of the screen's edge: board cell (3,2) is row 2, column 3
        // + COLUMN_OFFSET.
        const ScreenPlace from{c.from_y, c.from_x + COLUMN_OFFSET};
        const ScreenPlace to{c.to_y, c.to_x + COLUMN_OFFSET};
        rig.expect_board_colours(to);
        // A blocked move still redraws the cursor cell, with nothing to see.
        const bool moved = c.from_x != c.to_x || c.from_y != c.to_y;
        // A move writes exactly two cells, the one left and the one entered. The list is in
        // reading order, not in the order of drawing, so for a move left or up the new cell comes
        // first: "a" from (3,1) gives (2,1), then (3,1).
        const std::vector<ScreenPlace> written =
            !moved ? std::vector<ScreenPlace>{to}
            : from.row < to.row || (from.row == to.row && from.col < to.col)
                ? std::vector<ScreenPlace>{from, to}
                : std::vector<ScreenPlace>{to, from};
        EXPECT_EQ(rig.written_places(), written);
        if (!moved) {
            EXPECT_EQ(screen_difference(rig.backend.arrivals.back(), rig.console.screen()), "");
        }
    }
}

// An extended key is compared as a whole string, so one whose scan code happens to be 'w' or 13
// must act neither as "w" nor as Enter. The loop drops such keys without redrawing even the
// cursor, which is why no written place is expected, not merely an unchanged picture.
TEST(KeyLoop, KeysOutsideTheTableWriteNothing) {
    using key::extended;
    const std::vector<std::string> cases[] = {
        {"x"},
        {"q", "1", "\t", key::plain(key::BACKSPACE)},
        {key::plain(key::CTRL_C), key::plain(key::CTRL_Z)},
        {extended(key::UP), extended(key::DOWN), extended(key::LEFT), extended(key::RIGHT)},
        {extended(key::F1), extended(68), extended(key::F11), extended(key::F12)},
        // Scan codes that are the letters or control characters of the table's keys.
        {extended(key::DELETE_KEY), extended('A'), extended('w'), extended('s'), extended('a'),
         extended('d'), extended(13), extended(32), extended(27)},
        {},  // Escape alone
    };
    for (const std::vector<std::string>& keys : cases) {
        SCOPED_TRACE(::testing::PrintToString(keys));
        GameRig rig;
        rig.lay_out({"*...", "....", "...*"});
        rig.backend.marking = true;
        // Flags (2,1), moves to (2,2) and opens it. The opening runs along row 2 and column 2 and
        // replaces the flag on the mine-free (2,1) by its count, which gives the grid expected
        // below. Keys that slipped through would have a cursor, a flag or covered cells to change.
        rig.backend.type_text("d\rs ");
        bool first = true;
        for (const std::string& k : keys) {
            // The first key waits 10 ms and the rest come together with it. For the empty list
            // Escape itself carries the gap, so the clock ends at 10 ms in every case.
            rig.backend.type(k, first ? Millis{10} : Millis{0});
            first = false;
        }
        rig.backend.type(ESCAPE, first ? Millis{10} : Millis{0});
        EXPECT_EQ(rig.run_loop(), Ending::LEFT);

        EXPECT_EQ(rig.written_places(), std::vector<ScreenPlace>{});
        const Screen& before = rig.backend.arrivals.back();
        EXPECT_EQ(screen_difference(before, rig.console.screen()), "");
        EXPECT_EQ(screen_difference(before, rig.backend.shown()), "");
        EXPECT_EQ(rig.game.state.cursor_x, 2);
        EXPECT_EQ(rig.game.state.cursor_y, 2);
        EXPECT_EQ(rig.grid_rows(), (std::vector<std::string>{"#1##", "1111", "# ##"}));
        EXPECT_EQ(rig.backend.now(), Millis{10});
    }
}

TEST(KeyLoop, FlagsAndTheFlaggedMineCount) {
    // Counts:  *100
    //          1222
    //          01**
    struct Case {
        const char* keys;
        std::vector<std::string> rows;
        // Counts only flags that sit on mines: "d\r" flags the mine-free (2,1) and leaves it at 0.
        // Taking a flag off a mine lowers it again, as in "ddss\rd\r\r", which goes 1, 2, 1.
        float flagged_mines;
    };
    // At most two of the three mines are flagged at once, so no script reaches the win and every
    // one runs on to its Escape. In "d \r\r " the cell (2,1) is opened, flagged, covered by the
    // unflagging and opened again, and so shows its 1 once more.
    const Case cases[] = {
        {"\r", {"*###", "####", "####"}, 1},
        {"\r\r", {"####", "####", "####"}, 0},
        {"d\r", {"#*##", "####", "####"}, 0},
        {"\rd\r", {"**##", "####", "####"}, 1},
        {"ddss\rd\r", {"####", "####", "##**"}, 2},
        {"ddss\rd\r\r", {"####", "####", "##*#"}, 1},
        // A flag guards its cell, on a mine or not.
        {"\r ", {"*###", "####", "####"}, 1},
        {"d\r ", {"#*##", "####", "####"}, 0},
        // A revealed cell can be flagged; unflagged, it is covered until opened again.
        {"d \r", {"#*%%", "#2##", "#1##"}, 0},
        {"d \r\r", {"##%%", "#2##", "#1##"}, 0},
        {"d \r\r ", {"#1%%", "#2##", "#1##"}, 0},
        {"ddd \r\r", {"#1%#", "###2", "####"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.keys)));
        GameRig rig;
        rig.lay_out({"*...", "....", "..**"});
        rig.backend.type_text(c.keys);
        rig.backend.type(ESCAPE);
        EXPECT_EQ(rig.run_loop(), Ending::LEFT);

        EXPECT_EQ(rig.grid_rows(), c.rows);
        EXPECT_EQ(rig.shown_rows(), c.rows);
        EXPECT_EQ(rig.game.state.flagged_mines, c.flagged_mines);
        EXPECT_EQ(rig.game.state.flagged_mines, rig.flagged_mine_cells());
        // The cursor is read from the state because the scripts end on different cells. Rows and
        // columns are swapped here as screen places need.
        rig.expect_board_colours(ScreenPlace{to_index(rig.game.state.cursor_y),
                                             to_index(rig.game.state.cursor_x) + COLUMN_OFFSET});
        EXPECT_FALSE(screen_shows(rig.console.screen(), "you win"));
    }
}

using WinTest = GameTest;

TEST_F(WinTest, FlaggingTheLastMinePrintsYouWinBelowTheCursorRowAndEndsAfterAKey) {
    lay_out({"**..", "....", "...."});
    // "q" is typed before the win and must not end the wait.
    backend.type_text("d\ra\rq");
    backend.type("x", Millis{1000});
    // The wait after the win ends with "x" at 1000 ms. Had the early "q" been taken for it, the
    // clock would still stand at 0.
    EXPECT_EQ(run_loop(), Ending::WON);

    EXPECT_EQ(backend.now(), Millis{1000});
    EXPECT_EQ(game.state.flagged_mines, 2);
    EXPECT_EQ(console.screen().row_text(1).substr(0, 10), "     #*## ");
    // The winning flag is never drawn: its cell keeps its red "#".
    EXPECT_EQ(game.shown_grid(1, 1), GLYPH_FLAG);
    EXPECT_EQ(console.screen().cell(1, 6).fg, 4);
    // The seven letters cover screen columns 1 to 7, and with them the first two cells of board
    // row 2, which start at column 6. The cells in columns 8 and 9 stay visible behind the
    // message.
    EXPECT_EQ(console.screen().row_text(2), "you win##" + std::string(71, ' '));
    for (int col = 1; col <= 7; ++col) {
        EXPECT_EQ(console.screen().cell(2, col).fg, 15);
        EXPECT_EQ(console.screen().cell(2, col).bg, 0);
    }
    EXPECT_EQ(console.screen().row_text(3).substr(0, 10), "     #### ");
    EXPECT_EQ(console.screen().cursor_row(), 3);
    EXPECT_EQ(console.screen().cursor_col(), 1);
}

// After the win board row 2 stands on screen row 1, the winning cell of row 23 on row 22, and the
// message right below it on row 23. Board row 1, with its flag on (2,1), has left the screen.
TEST_F(WinTest, WinOnRow23ScrollsTheBoardUpOneRow) {
    std::vector<std::string_view> layout(23, "...");
    layout[22] = "*..";
    lay_out(layout);
    // Flags on the first two rows show where those rows went.
    backend.type_text("d\rds\raa");
    // The first script ends at (1,2), so 21 steps down reach row 23, where the only mine is.
    backend.type_text(std::string(21, 's'));
    backend.type_text("\r");
    backend.type("x", Millis{1000});
    EXPECT_EQ(run_loop(), Ending::WON);

    const Screen& screen = console.screen();
    EXPECT_EQ(screen.row_text(1).substr(0, 9), "     ##* ");
    for (int row = 2; row <= 22; ++row) {
        EXPECT_EQ(screen.row_text(row).substr(0, 9), "     ### ") << "row " << row;
    }
    EXPECT_EQ(screen.cell(22, 6).fg, 4);
    EXPECT_EQ(screen.row_text(23), "you win" + std::string(73, ' '));
    EXPECT_EQ(screen.row_text(24), std::string(80, ' '));
    EXPECT_EQ(screen.row_text(25), std::string(80, ' '));
    EXPECT_EQ(screen.cursor_row(), 24);
    EXPECT_EQ(backend.now(), Millis{1000});
}

TEST_F(WinTest, WithNoMineTheFirstEnterWins) {
    lay_out({"...", "...", "..."});
    ASSERT_EQ(game.state.bomb_count, 0);
    // Moves and Space never test for the win; the Enter that follows does.
    backend.type_text("ds \r");
    backend.type("x", Millis{1000});
    EXPECT_EQ(run_loop(), Ending::WON);

    // The win needs no flag on a mine: flagged_mines is 0 and equals bomb_count as soon as Enter
    // sets a flag. The message covers the first two cells of row 3, and only the third cell's "#"
    // is left.
    EXPECT_EQ(console.screen().row_text(3).substr(0, 9), "you win# ");
    EXPECT_EQ(game.shown_grid(2, 2), GLYPH_FLAG);
    EXPECT_EQ(backend.now(), Millis{1000});
}

TEST_F(WinTest, ANegativeMineCountIsNeverWon) {
    lay_out({"...", "...", "..."});
    // Set after lay_out, which leaves the count at 0 for a board without mines. Flags on mine-free
    // cells, set or removed, keep flagged_mines at 0, so it never meets -1.
    game.state.bomb_count = -1;
    backend.type_text("\r\r\rd\rd\rs\r \r\ra\r");
    backend.type(ESCAPE);
    EXPECT_EQ(run_loop(), Ending::LEFT);

    EXPECT_FALSE(screen_shows(console.screen(), "you win"));
    EXPECT_EQ(game.state.flagged_mines, 0);
}

TEST(KeyLoop, EscapeEndsAtOnceLeavingTheBoardAsItWas) {
    GameRig rig;
    rig.lay_out({"*...", "....", "...*"});
    rig.backend.marking = true;
    // Leaves the cursor on (3,2), one cell right of the opened (2,2). Escape must not redraw that
    // cell or take away its highlight.
    rig.backend.type_text("d\rs d");
    rig.backend.type(ESCAPE, Millis{10});
    EXPECT_EQ(rig.run_loop(), Ending::LEFT);

    EXPECT_EQ(rig.written_places(), std::vector<ScreenPlace>{});
    EXPECT_EQ(screen_difference(rig.backend.arrivals.back(), rig.backend.shown()), "");
    EXPECT_EQ(rig.shown_rows(), (std::vector<std::string>{"#1##", "1111", "# ##"}));
    EXPECT_EQ(rig.backend.now(), Millis{10});
}

}  // namespace
}  // namespace qolt::game_test
