#include "platform/windows/cell_image.h"

#include <gtest/gtest.h>

#include <vector>

#include "testing/game_test_support.h"

namespace qolt {
namespace {

using Rects = std::vector<CellRect>;

int cells_in(const Rects& rects) {
    int cells = 0;
    for (const CellRect& rect : rects) cells += rect.cells();
    return cells;
}

TEST(ConsoleCell, IsTheGlyphAndThePcAttributeByte) {
    Cell nul{0, 7, 0, false};
    EXPECT_EQ(console_cell(nul, false), (ConsoleCell{u' ', 0x07}));
    Cell face{1, 15, 4, false};
    EXPECT_EQ(console_cell(face, false), (ConsoleCell{u'\u263A', 0x4F}));
}

TEST(ConsoleCell, AFullBlockIsABlankOnItsColourWhateverTheFont) {
    const struct {
        Cell cell;
        ConsoleCell want;
    } cases[] = {
        {{219, 14, 1, false}, {u' ', 0xEE}},
        // Bright white: bit 7 is the console's bright background, not blink.
        {{219, 15, 0, false}, {u' ', 0xFF}},
        {{219, 0, 7, false}, {u' ', 0x00}},
        // A blank cannot blink: a blinking block keeps its glyph, hidden in the off phase.
        {{219, 15, 0, true}, {u'\u2588', 0x0F}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(console_cell(c.cell, false), c.want) << int(c.cell.fg);
        if (!c.cell.blink) {
            EXPECT_EQ(console_cell(c.cell, true), c.want) << int(c.cell.fg);
        }
    }
    EXPECT_EQ(console_cell(Cell{219, 15, 0, true}, true), (ConsoleCell{u'\u2588', 0x00}));
}

TEST(ConsoleCell, BlinkingHidesTheCharacterInItsBackgroundNeverSetsBit7) {
    const Cell title{'M', 4, 0, true};
    EXPECT_EQ(console_cell(title, false), (ConsoleCell{u'M', 0x04}));
    EXPECT_EQ(console_cell(title, true), (ConsoleCell{u'M', 0x00}));
    const Cell on_blue{'M', 15, 1, true};
    EXPECT_EQ(console_cell(on_blue, true), (ConsoleCell{u'M', 0x11}));
    // A cell that does not blink stays as it is in either phase.
    const Cell plain{'M', 15, 1, false};
    EXPECT_EQ(console_cell(plain, true), console_cell(plain, false));
}

TEST(ShowsBlinking, OnlyForABlinkingCellThatCanBeSeenInTheRowsShown) {
    Screen screen;
    EXPECT_FALSE(shows_blinking(screen, 1, 25));
    screen.set_color(20, 0);  // blinking red
    screen.move_cursor(10, 1);
    screen.write(" ");  // a blinking blank looks the same in both phases
    EXPECT_FALSE(shows_blinking(screen, 1, 25));
    screen.move_cursor(25, 3);
    screen.write("M");
    EXPECT_TRUE(shows_blinking(screen, 1, 25));
    EXPECT_FALSE(shows_blinking(screen, 1, 24));  // row 25 hidden
    EXPECT_TRUE(shows_blinking(screen, 2, 24));
}

TEST(CellImage, FirstUpdateWritesEverythingThenOnlyTheRunsThatChanged) {
    CellImage image;
    image.reset(25, 1);
    Screen screen;
    EXPECT_EQ(image.update(screen, false), (Rects{{0, 0, 24, 79}}));
    EXPECT_TRUE(image.update(screen, false).empty());

    screen.move_cursor(3, 10);
    screen.write("ab");
    screen.move_cursor(3, 14);
    screen.write("c");
    screen.move_cursor(25, 80);
    screen.write("z");
    EXPECT_EQ(image.update(screen, false),
              (Rects{{2, 9, 2, 10}, {2, 13, 2, 13}, {24, 79, 24, 79}}));
    const auto& cells = image.cells();
    EXPECT_EQ(cells[2 * 80 + 9].ch, u'a');
    EXPECT_EQ(cells[24 * 80 + 79].ch, u'z');

    image.invalidate();
    EXPECT_EQ(image.update(screen, false), (Rects{{0, 0, 24, 79}}));
}

TEST(CellImage, ManyRunsBecomeTheRectangleAroundThem) {
    CellImage image;
    image.reset(25, 1);
    Screen screen;
    image.update(screen, false);
    // A column of a cross: one cell in each of five rows, and one run in a row.
    for (int row = 4; row <= 8; ++row) {
        screen.move_cursor(row, 12);
        screen.write("1");
    }
    screen.move_cursor(6, 7);
    screen.write("22");
    EXPECT_EQ(image.update(screen, false), (Rects{{3, 6, 7, 11}}));
    // Four runs are still written one by one.
    for (int row = 4; row <= 7; ++row) {
        screen.move_cursor(row, 12);
        screen.write("3");
    }
    EXPECT_EQ(image.update(screen, false).size(), 4U);
}

TEST(CellImage, RowsFromTheFirstRowShownAndTheBlinkPhase) {
    Screen screen;
    screen.set_color(20, 0);
    screen.move_cursor(25, 4);
    screen.write("M");
    CellImage image;
    image.reset(24, 2);  // model rows 2-25 on a console of 24 rows
    image.update(screen, false);
    EXPECT_EQ(image.cells()[23 * 80 + 3], (ConsoleCell{u'M', 0x04}));
    // The blink phase turning rewrites the blinking cell alone.
    EXPECT_EQ(image.update(screen, true), (Rects{{23, 3, 23, 3}}));
    EXPECT_EQ(image.cells()[23 * 80 + 3], (ConsoleCell{u'M', 0x00}));
}

// The real game: the screens it presents around one move of the cursor.
TEST(CellImage, OneCursorMoveWritesTwoCells) {
    game_test::GameRig rig;
    rig.lay_out({"..*.", "....", ".*..", "...."});
    rig.backend.recording = true;
    // Apart in time, so that the game shows the screen after each key.
    rig.backend.type("s", Millis{100});
    rig.backend.type("d", Millis{100});
    rig.backend.type(key::plain(key::ESCAPE), Millis{100});
    rig.run_loop();
    const std::vector<Screen>& screens = rig.backend.presented;
    ASSERT_GE(screens.size(), 3U);

    CellImage image;
    image.reset(25, 1);
    image.update(screens.front(), false);
    std::vector<int> written;
    for (std::size_t i = 1; i < screens.size(); ++i) {
        const int cells = cells_in(image.update(screens[i], false));
        if (cells > 0) written.push_back(cells);
    }
    // Down, then right: each redraws the cell left and the cell reached.
    EXPECT_EQ(written, (std::vector<int>{2, 2}));
}

}  // namespace
}  // namespace qolt
