/*
 * Checks the screen model by writing to a Screen and reading back its cells, row texts, cursor and
 * colours. The simpler tests compare whole cells, so a wrong colour or blink fails as surely as a
 * wrong character. The wrapping and scrolling cases share one loop that numbers the rows first,
 * then writes a text at a given place and compares the rows it lists and the final cursor.
 */
#include "text/screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "text/cp437.h"

namespace qolt {
namespace {

// A row of spaces gives an empty string: find_last_not_of returns npos, adding 1 wraps it to 0,
// and erase(0) removes everything.
std::string trimmed(const Screen& screen, int row) {
    std::string text = screen.row_text(row);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// Blank are the characters whose glyph on a PC screen is a space, and no others.
TEST(Screen, BlankCellsAreThoseThatShowASpace) {
    // The counter is an int because a std::uint8_t would wrap to 0 after 255 and the loop would
    // not end.
    for (int ch = 0; ch < 256; ++ch) {
        const Cell cell{static_cast<std::uint8_t>(ch), 7, 0, false};
        EXPECT_EQ(shows_blank(cell), cp437_to_unicode(cell.ch) == U' ') << "character " << ch;
    }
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
    // Foreground 20 is 16 + 4, so the cleared cells must be red (4) with blink on, over background
    // 3.
    screen.set_color(20, 3);
    screen.clear();
    EXPECT_EQ(screen.cell(25, 80), (Cell{' ', 4, 3, true}));
    EXPECT_EQ(screen.cursor_row(), 1);
    EXPECT_EQ(screen.cursor_col(), 1);
}

TEST(Screen, SetColorTable) {
    struct Case {
        int fg;
        std::optional<int> bg;
        int want_fg, want_bg;
        bool want_blink;
    };
    // The cases share one Screen and depend on their order: the last gives no background and
    // expects 7, which the case before it left behind as 15 & 7. Likewise 9 & 7 gives 1, and
    // foreground 16 is colour 0 with blink on.
    const Case cases[] = {
        {15, 0, 15, 0, false}, {20, 0, 4, 0, true},  {31, 7, 15, 7, true},
        {16, 9, 0, 1, true},   {4, 15, 4, 7, false}, {5, std::nullopt, 5, 7, false},
    };
    Screen screen;
    for (const Case& c : cases) {
        screen.set_color(c.fg, c.bg);
        SCOPED_TRACE(c.fg);
        EXPECT_EQ(screen.foreground(), c.want_fg);
        EXPECT_EQ(screen.background(), c.want_bg);
        EXPECT_EQ(screen.blinking(), c.want_blink);
    }
}

TEST(Screen, PrintLineWritesInTheColoursInEffect) {
    Screen screen;
    screen.move_cursor(3, 10);
    screen.set_color(palette::RED, palette::BLACK);
    screen.print_line("ab");
    EXPECT_EQ(screen.cell(3, 10), (Cell{'a', palette::RED, palette::BLACK, false}));
    EXPECT_EQ(screen.cell(3, 11), (Cell{'b', palette::RED, palette::BLACK, false}));
    // Nothing was written here and row 3 did not scroll, so the cell keeps the colours it was
    // constructed with although the pen is now red.
    EXPECT_EQ(screen.cell(3, 12), (Cell{' ', palette::GREY, palette::BLACK, false}));
}

TEST(Screen, WritingWrapsAtColumnEightyAndScrollsFromRowTwentyFour) {
    struct Case {
        const char* name;
        int row, col;  // where the text starts
        std::string text;
        bool line_end;                                  // print_line rather than write
        std::vector<std::pair<int, std::string>> rows;  // row, its text without trailing blanks
        int cursor_row, cursor_col;
    };
    // 77 blanks fill the space between a row's number and text at its right edge: "2" and the gap
    // take 78 columns, so "ab" lands in 79 and 80, while "24" and the gap take 79, which puts "a"
    // in column 80.
    const std::string gap(77, ' ');
    const Case cases[] = {
        {"a short line", 3, 10, "ab", true, {{3, "3        ab"}, {4, "4"}}, 4, 1},
        {"eighty characters move down one row only",
         2,
         1,
         std::string(80, 'x'),
         true,
         {{2, std::string(80, 'x')}, {3, "3"}},
         3,
         1},
        {"column 80 leaves the cursor past the end",
         5,
         80,
         "z",
         false,
         {{5, "5 " + gap + "z"}, {6, "6"}},
         5,
         81},
        {"a long text goes on at the next row",
         2,
         79,
         "abcd",
         true,
         {{2, "2" + gap + "ab"}, {3, "cd"}, {4, "4"}},
         4,
         1},
        {"line end on row 24 scrolls rows 1-24",
         24,
         5,
         "!",
         true,
         {{1, "2"}, {22, "23"}, {23, "24  !"}, {24, ""}, {25, "25"}},
         24,
         1},
        {"line end on row 25 scrolls rows 1-24 and leaves row 25",
         25,
         1,
         "bottom",
         true,
         {{1, "2"}, {23, "24"}, {24, ""}, {25, "bottom"}},
         24,
         1},
        {"a wrap from row 24 scrolls and goes on at row 24",
         24,
         80,
         "ab",
         false,
         {{22, "23"}, {23, "24" + gap + "a"}, {24, "b"}, {25, "25"}},
         24,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts with its number, so that a scroll shows.
        Screen screen;
        // Each number is placed with move_cursor and write, not print_line, because a line end on
        // row 24 or 25 would scroll the numbers away before the case begins.
        for (int row = 1; row <= Screen::ROWS; ++row) {
            screen.move_cursor(row, 1);
            screen.write(std::to_string(row));
        }
        screen.move_cursor(c.row, c.col);
        if (c.line_end) {
            screen.print_line(c.text);
        } else {
            screen.write(c.text);
        }
        for (const auto& [row, text] : c.rows)
            EXPECT_EQ(trimmed(screen, row), text) << "row " << row;
        EXPECT_EQ(screen.cursor_row(), c.cursor_row);
        EXPECT_EQ(screen.cursor_col(), c.cursor_col);
    }
}

// The line end on row 24 moves the "!" up to row 23 and refills row 24 from the pen, so even its
// untouched column 80 turns green on blue. Row 25 takes no part and stays grey on black.
TEST(Screen, ScrollBlanksRowTwentyFourInTheColoursInEffect) {
    Screen screen;
    screen.set_color(palette::GREEN, palette::BLUE);
    screen.move_cursor(24, 1);
    screen.print_line("!");
    EXPECT_EQ(screen.cell(24, 1), (Cell{' ', palette::GREEN, palette::BLUE, false}));
    EXPECT_EQ(screen.cell(24, 80), (Cell{' ', palette::GREEN, palette::BLUE, false}));
    EXPECT_EQ(screen.cell(25, 1), (Cell{' ', palette::GREY, palette::BLACK, false}));
}

}  // namespace
}  // namespace qolt
