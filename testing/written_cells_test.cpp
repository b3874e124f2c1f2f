/*
 * Runs each case's action twice, on a plain copy of a prepared screen and on the marked screen,
 * then checks the places collect() lists and that the screen it leaves equals the copy cell by
 * cell. Both start from the same text and cursor, so a difference points to the marking.
 */
#include "testing/written_cells.h"

#include <gtest/gtest.h>

#include <functional>
#include <string_view>

namespace qolt {
namespace {

void write_at(Screen& screen, int row, int col, std::string_view text) {
    screen.move_cursor(row, col);
    screen.write(text);
}

TEST(WrittenCells, AreTheOnesWrittenOrBlankedSinceTheMark) {
    using Places = WrittenCells::Places;
    // A scroll blanks row 24, and blanking counts as writing, so all its columns are expected.
    Places row_24;
    for (int col = 1; col <= Screen::COLS; ++col) row_24.emplace_back(24, col);
    Places scrolled_from_5 = row_24;
    // The x written at (5, 1) ends up at (4, 1) after the scroll. It goes in front because places
    // are compared in order, row by row.
    scrolled_from_5.insert(scrolled_from_5.begin(), {4, 1});
    Places scrolled_from_25 = row_24;
    // Row 25 stays put in a scroll, so its place keeps its row and follows row 24.
    scrolled_from_25.emplace_back(25, 1);
    Places everywhere;
    for (int row = 1; row <= Screen::ROWS; ++row) {
        for (int col = 1; col <= Screen::COLS; ++col) everywhere.emplace_back(row, col);
    }
    struct Case {
        const char* name;
        // After "x" at (5, 1) and at (25, 1), and the mark.
        std::function<void(Screen&)> act;
        Places written;
    };
    const Case cases[] = {
        {"colours and cursor moves",
         [](Screen& s) {
             s.set_color(4, 1);
             s.move_cursor(9, 9);
         },
         {}},
        {"a write that wraps",
         [](Screen& s) { write_at(s, 3, 79, "abc"); },
         {{3, 79}, {3, 80}, {4, 1}}},
        {"the same character again", [](Screen& s) { write_at(s, 5, 1, "x"); }, {{5, 1}}},
        {"a scroll moves the marks with the cells",
         [](Screen& s) {
             write_at(s, 5, 1, "x");
             s.scroll();
         },
         scrolled_from_5},
        {"row 25 does not scroll",
         [](Screen& s) {
             write_at(s, 25, 1, "x");
             s.scroll();
         },
         scrolled_from_25},
        {"a clear", [](Screen& s) { s.clear(); }, everywhere},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Screen screen;
        write_at(screen, 5, 1, "x");
        write_at(screen, 25, 1, "x");
        screen.move_cursor(2, 3);
        screen.write("ab");
        Screen expected = screen;
        c.act(expected);
        WrittenCells cells;
        cells.mark(screen);
        c.act(screen);
        EXPECT_EQ(cells.collect(screen), c.written);
        // What nobody wrote is back, where any scroll took it.
        for (int row = 1; row <= Screen::ROWS; ++row) {
            for (int col = 1; col <= Screen::COLS; ++col) {
                ASSERT_EQ(screen.cell(row, col), expected.cell(row, col))
                    << "row " << row << ", column " << col;
            }
        }
        // collect() drops the mark, so another call without a new mark() would list nothing.
        EXPECT_FALSE(cells.marked());
    }
}

}  // namespace
}  // namespace qolt
