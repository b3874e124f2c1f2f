#include "ui/title.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "console/console.h"
#include "testing/virtual_backend.h"

namespace qolt {
namespace {

struct LetterCell {
    char letter;
    std::size_t first;  // columns counted from 1
    std::size_t last;
};

constexpr std::array<LetterCell, 4> LETTER_CELLS{{
    {'Q', 8, 22},
    {'O', 28, 41},
    {'L', 45, 56},
    {'T', 60, 74},
}};

// The lengths of the runs of '#' in one row of a letter cell.
std::vector<std::size_t> runs_in(std::string_view row, const LetterCell& cell) {
    std::vector<std::size_t> runs;
    std::size_t length = 0;
    for (std::size_t col = cell.first; col <= cell.last + 1; ++col) {
        if (col <= cell.last && row[col - 1] == '#') {
            ++length;
        } else if (length > 0) {
            runs.push_back(length);
            length = 0;
        }
    }
    return runs;
}

TEST(TitleArt, InkStaysInsideTheLetterCells) {
    for (std::size_t i = 0; i < TITLE_ART.size(); ++i) {
        const std::string_view row = TITLE_ART[i];
        for (std::size_t col = 1; col <= row.size(); ++col) {
            const char c = row[col - 1];
            ASSERT_TRUE(c == '#' || c == ' ') << "art row " << i + 1 << " column " << col;
            bool in_cell = false;
            for (const LetterCell& cell : LETTER_CELLS) {
                in_cell = in_cell || (col >= cell.first && col <= cell.last);
            }
            if (!in_cell) {
                EXPECT_EQ(c, ' ') << "art row " << i + 1 << " column " << col;
            }
        }
    }
}

TEST(TitleArt, EveryLetterIsNineteenRowsTall) {
    for (const LetterCell& cell : LETTER_CELLS) {
        for (std::size_t i = 0; i < TITLE_ART.size(); ++i) {
            EXPECT_FALSE(runs_in(TITLE_ART[i], cell).empty())
                << cell.letter << " has no ink on art row " << i + 1;
        }
    }
}

// Strokes are three wide; a wider run belongs to a horizontal bar. A letter has
// at most a top and a bottom bar, each one to three rows tall.
TEST(TitleArt, StrokesAreThreeWideAndBarsAtMostThreeRowsTall) {
    for (const LetterCell& cell : LETTER_CELLS) {
        int bar_rows_in_a_row = 0;
        int bars = 0;
        for (std::size_t i = 0; i < TITLE_ART.size(); ++i) {
            bool bar_row = false;
            for (std::size_t run : runs_in(TITLE_ART[i], cell)) {
                EXPECT_GE(run, 3U) << cell.letter << " on art row " << i + 1;
                bar_row = bar_row || run > 3;
            }
            bar_rows_in_a_row = bar_row ? bar_rows_in_a_row + 1 : 0;
            if (bar_rows_in_a_row == 1) ++bars;
            EXPECT_LE(bar_rows_in_a_row, 3) << cell.letter << " up to art row " << i + 1;
        }
        EXPECT_LE(bars, 2) << cell.letter;
    }
}

std::string padded(std::string_view text) {
    std::string row(text);
    row.resize(static_cast<std::size_t>(Screen::COLS), ' ');
    return row;
}

class TitleShowing : public ::testing::Test {
protected:
    TitleShowing() {
        console.clear();
        // Row 25 never scrolls: a mark there must survive both showings.
        for (int col = 1; col <= Screen::COLS; ++col) {
            console.screen().cell(25, col) = Cell{'%', 6, 1, false};
        }
        backend.type("1");
    }

    void expect_layout(int fg, bool blink) {
        const Screen& screen = console.screen();
        EXPECT_EQ(screen.row_text(1), padded(""));
        EXPECT_EQ(screen.row_text(2), padded(""));
        for (int row = 3; row <= 21; ++row) {
            EXPECT_EQ(screen.row_text(row), padded(TITLE_ART[static_cast<std::size_t>(row - 3)]))
                << "screen row " << row;
        }
        EXPECT_EQ(screen.row_text(22), padded(""));
        EXPECT_EQ(screen.row_text(23), padded(CREDIT_LINE));
        EXPECT_EQ(screen.row_text(24), padded(""));
        for (int row = 1; row <= 24; ++row) {
            for (int col = 1; col <= Screen::COLS; ++col) {
                const Cell& cell = screen.cell(row, col);
                ASSERT_EQ(cell.fg, fg) << "row " << row << " column " << col;
                ASSERT_EQ(cell.bg, 0) << "row " << row << " column " << col;
                ASSERT_EQ(cell.blink, blink) << "row " << row << " column " << col;
            }
        }
        for (int col = 1; col <= Screen::COLS; ++col) {
            ASSERT_EQ(screen.cell(25, col), (Cell{'%', 6, 1, false})) << "row 25 column " << col;
        }
        EXPECT_EQ(screen.cursor_row(), 24);
        EXPECT_EQ(screen.cursor_col(), 1);
    }

    VirtualBackend backend;
    Console console{backend};
    TitleScreen title{console};
};

TEST_F(TitleShowing, FirstShowingFromACleanScreen) {
    title.show_title();
    expect_layout(7, false);
    EXPECT_EQ(backend.keys_left(), 1U) << "the title reads no key";
}

TEST_F(TitleShowing, SecondShowingInBlinkingRedReplacesTheFirst) {
    title.show_title();
    console.set_color(20, 0);
    title.show_title();
    expect_layout(4, true);
    EXPECT_EQ(console.screen().foreground(), 4);
    EXPECT_TRUE(console.screen().blinking());
    EXPECT_EQ(backend.keys_left(), 1U) << "the title reads no key";
}

// Over a screen full of marks, what is left of each row past its text shows
// which line landed there and how far that line reached: a row of art cut short
// would leave marks inside the title, a row too long would wrap.
TEST(TitleOverAFullScreen, EachTextCoversExactlyItsLength) {
    VirtualBackend backend;
    Console console{backend};
    auto mark = [](int row) { return static_cast<char>('a' + row - 1); };
    for (int row = 1; row <= Screen::SCROLL_ROWS; ++row) {
        for (int col = 1; col <= Screen::COLS; ++col) {
            console.screen().cell(row, col).ch = static_cast<std::uint8_t>(mark(row));
        }
    }
    console.move_cursor(1, 1);
    TitleScreen{console}.show_title();

    // How far each row of art reaches, trailing blanks included; one is as wide as the
    // screen and must not wrap.
    std::array<std::size_t, 19> art_reach{};
    art_reach.fill(79);
    art_reach[0] = art_reach[1] = 78;
    art_reach[17] = 80;
    art_reach[18] = 77;
    std::vector<std::string> texts(4, std::string(78, ' '));
    for (std::size_t i = 0; i < TITLE_ART.size(); ++i) {
        std::string art(TITLE_ART[i]);
        art.resize(art_reach[i], ' ');
        texts.push_back(art);
    }
    texts.emplace_back("");
    texts.emplace_back(CREDIT_LINE);

    // Lines 1 to 24 are printed over rows 1 to 24; line 25 on the row that the
    // first scroll blanked. Two scrolls then lift them all up by two.
    for (int row = 1; row <= Screen::SCROLL_ROWS; ++row) {
        const int line = row + 2;
        std::string expected;
        if (line <= 24) {
            expected = texts[static_cast<std::size_t>(line - 1)];
            expected.resize(static_cast<std::size_t>(Screen::COLS), mark(line));
        } else {
            expected = padded(line == 25 ? std::string_view{CREDIT_LINE} : "");
        }
        EXPECT_EQ(console.screen().row_text(row), expected) << "screen row " << row;
    }
}

}  // namespace
}  // namespace qolt
