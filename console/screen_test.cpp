/*
 * Checks the 25 by 80 text screen by writing to it and reading back cells, colours and cursor. Two
 * rules run through the tests: a character in column 80 leaves the cursor in column 81 until more
 * output or a line end moves it, and scrolling touches rows 1 to 24 but not row 25.
 */
#include "console/screen.h"

#include <gtest/gtest.h>

#include <string>

namespace qolt {
namespace {

std::string trimmed(const Screen& screen, int row) {
    std::string text = screen.row_text(row);
    // A blank row gives npos, and npos + 1 is 0, so the result is empty.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

TEST(Screen, StartsBlankInLightGreyOnBlack) {
    Screen screen;
    EXPECT_EQ(screen.cell(1, 1), (Cell{' ', 7, 0, false}));
    EXPECT_EQ(screen.cell(25, 80), (Cell{' ', 7, 0, false}));
    EXPECT_EQ(screen.cursor_row(), 1);
    EXPECT_EQ(screen.cursor_col(), 1);
    EXPECT_FALSE(screen.cursor_visible());
}

TEST(Screen, ClearFillsInCurrentColoursAndHomesCursor) {
    Screen screen;
    screen.move_cursor(10, 20);
    // Foreground 20 is colour 4 with blinking on, which the cleared cells take over too.
    screen.set_color(20, 3);
    screen.clear();
    EXPECT_EQ(screen.cell(25, 80), (Cell{' ', 4, 3, true}));
    EXPECT_EQ(screen.cursor_row(), 1);
    EXPECT_EQ(screen.cursor_col(), 1);
}

// Foregrounds from 16 up mean the colour 16 lower, blinking, and a background is reduced modulo 8,
// so 9 gives 1.
TEST(Screen, SetColorTable) {
    struct Case {
        int fg;
        std::optional<int> bg;
        int want_fg, want_bg;
        bool want_blink;
    };
    const Case cases[] = {
        {15, 0, 15, 0, false}, {20, 0, 4, 0, true},  {31, 7, 15, 7, true},
        {16, 9, 0, 1, true},   {4, 15, 4, 7, false}, {5, std::nullopt, 5, 7, false},
    };
    // One screen serves all cases, and their order matters: the last passes no background and
    // expects the 7 left by the case before it.
    Screen screen;
    for (const Case& c : cases) {
        screen.set_color(c.fg, c.bg);
        SCOPED_TRACE(c.fg);
        EXPECT_EQ(screen.foreground(), c.want_fg);
        EXPECT_EQ(screen.background(), c.want_bg);
        EXPECT_EQ(screen.blinking(), c.want_blink);
    }
}

TEST(Screen, PrintLineWritesInColoursAndMovesToNextRow) {
    Screen screen;
    screen.move_cursor(3, 10);
    screen.set_color(4, 0);
    screen.print_line("ab");
    EXPECT_EQ(screen.cell(3, 10), (Cell{'a', 4, 0, false}));
    EXPECT_EQ(screen.cell(3, 11), (Cell{'b', 4, 0, false}));
    EXPECT_EQ(screen.cell(3, 12), (Cell{' ', 7, 0, false}));
    EXPECT_EQ(screen.cursor_row(), 4);
    EXPECT_EQ(screen.cursor_col(), 1);
}

// The full row leaves the cursor in column 81, so the line end moves to row 2, not row 3.
TEST(Screen, EightyCharacterLineMovesDownOneRowOnly) {
    Screen screen;
    screen.print_line(std::string(80, 'x'));
    EXPECT_EQ(screen.cursor_row(), 2);
    EXPECT_EQ(screen.cursor_col(), 1);
    screen.print_line("next");
    EXPECT_EQ(trimmed(screen, 2), "next");
}

TEST(Screen, CharacterInColumnEightyLeavesCursorPastTheEnd) {
    Screen screen;
    screen.move_cursor(5, 80);
    screen.write("z");
    EXPECT_EQ(screen.cursor_row(), 5);
    EXPECT_EQ(screen.cursor_col(), 81);
}

TEST(Screen, LongTextGoesOnAtTheNextRow) {
    Screen screen;
    screen.move_cursor(2, 79);
    screen.print_line("abcd");
    EXPECT_EQ(screen.cell(2, 79).ch, 'a');
    EXPECT_EQ(screen.cell(2, 80).ch, 'b');
    EXPECT_EQ(screen.cell(3, 1).ch, 'c');
    EXPECT_EQ(screen.cell(3, 2).ch, 'd');
    EXPECT_EQ(screen.cursor_row(), 4);
}

// The "!" in column 5 of row 24 moves up to row 23 beside its label, and the freed row takes the
// current colours, 2 on 1.
TEST(Screen, LineEndOnRow24ScrollsRowsOneTo24AndBlanksRow24InCurrentColours) {
    Screen screen;
    for (int row = 1; row <= 25; ++row) {
        screen.move_cursor(row, 1);
        screen.write(std::to_string(row));
    }
    screen.set_color(2, 1);
    screen.move_cursor(24, 5);
    screen.print_line("!");
    EXPECT_EQ(trimmed(screen, 1), "2");
    EXPECT_EQ(trimmed(screen, 22), "23");
    EXPECT_EQ(trimmed(screen, 23), "24  !");
    EXPECT_EQ(trimmed(screen, 24), "");
    EXPECT_EQ(screen.cell(24, 1), (Cell{' ', 2, 1, false}));
    EXPECT_EQ(trimmed(screen, 25), "25");
    EXPECT_EQ(screen.cursor_row(), 24);
    EXPECT_EQ(screen.cursor_col(), 1);
}

// There is no row below 25, so the line end scrolls the rows above and continues on row 24.
TEST(Screen, LineEndOnRow25ScrollsRowsOneTo24AndLeavesRow25) {
    Screen screen;
    screen.move_cursor(1, 1);
    screen.write("top");
    screen.move_cursor(25, 1);
    screen.print_line("bottom");
    EXPECT_EQ(trimmed(screen, 1), "");
    EXPECT_EQ(trimmed(screen, 25), "bottom");
    EXPECT_EQ(screen.cursor_row(), 24);
}

TEST(Screen, WrapFromRow24ScrollsAndGoesOnAtRow24) {
    Screen screen;
    screen.move_cursor(24, 80);
    // The a fills column 80 of row 24 without scrolling; only the b forces the wrap, which lifts
    // the a to row 23.
    screen.write("ab");
    EXPECT_EQ(screen.cell(23, 80).ch, 'a');
    EXPECT_EQ(screen.cell(24, 1).ch, 'b');
    EXPECT_EQ(trimmed(screen, 25), "");
}

}  // namespace
}  // namespace qolt
