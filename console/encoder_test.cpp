/*
 * Checks ScreenEncoder in two ways: small changes against exact byte strings, and larger ones by
 * reading the bytes back. In the second way a Screen is changed, encode appends bytes, an
 * AnsiInterpreter takes them as the terminal would, and difference must find nothing between it
 * and the model. Encoder and interpreter both keep state between steps, so each batch must be fed
 * in order, or the encoder's memory no longer matches the terminal. The GameScreens fixture wraps
 * this round trip in present, whose byte counts are then held against limits.
 */
#include "console/encoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "testing/ansi_interpreter.h"
#include "screens/title.h"

namespace qolt {
namespace {

using testing::AnsiInterpreter;
using testing::difference;

// Takes plain ints so that the tables can use bare numbers; the casts are needed because braces
// refuse a narrowing from int to uint8_t.
Cell make_cell(std::uint8_t ch, int fg = 7, int bg = 0, bool blink = false) {
    return Cell{ch, static_cast<std::uint8_t>(fg), static_cast<std::uint8_t>(bg), blink};
}

struct Change {
    int row;
    int col;
    Cell cell;
};

// One row of a byte table: the changes are made together on a blank screen, and expected is the
// complete output of the encode that follows.
struct SmallChangeCase {
    const char* name;
    std::vector<Change> changes;
    std::string expected;
    int cursor_row = 0;  // non-zero: the model's cursor visible there
    int cursor_col = 0;
};

// From a blank screen already shown (the terminal's cursor after its last cell, 7 on 0 in
// effect) to the screen with the changes.
std::string bytes_for(const std::vector<Change>& changes, bool utf8, int cursor_row = 0,
                      int cursor_col = 0) {
    ScreenEncoder encoder(utf8);
    Screen screen;
    std::string out;
    // This first encode paints the whole screen and leaves the cursor known at row 25, column 80.
    // Relative motions are possible in the second encode only because of that.
    encoder.encode(screen, out);
    for (const Change& change : changes) screen.cell(change.row, change.col) = change.cell;
    if (cursor_row != 0) {
        screen.set_cursor_visible(true);
        if (cursor_col > Screen::kCols) {
            // Only writing in column 80 puts the cursor past the row's end.
            screen.move_cursor(cursor_row, Screen::kCols);
            // Writes back the character already in column 80, so that the cursor moves past the
            // end while the text stays as it was.
            screen.write(std::string(1, static_cast<char>(screen.cell(cursor_row, 80).ch)));
        } else {
            screen.move_cursor(cursor_row, cursor_col);
        }
    }
    // encode appends, so without this the first full paint would be part of the result.
    out.clear();
    encoder.encode(screen, out);
    return out;
}

TEST(ScreenEncoderBytes, SmallChangesTakeTheShortestBytes) {
    // The strings follow from comparing motions by size. In "down a row and back to its start" the
    // cursor stands at row 12, column 71. CUP to 13;2 takes 7 bytes, whereas LF, CR and a
    // rewritten blank in column 1 take 3. On a tie the candidate found first stays, which is why
    // LF comes before CR here. Colours go through the PC to ANSI table: 4 becomes 31, and 14
    // becomes 90 + 3 = 93.
    const std::vector<SmallChangeCase> cases{
        {"nothing changed", {}, ""},
        {"a blank in another foreground looks the same", {{5, 5, make_cell(' ', 15)}}, ""},
        {"the character just left of the cursor", {{25, 79, make_cell('x')}}, "\bx"},
        {"the top-left corner", {{1, 1, make_cell('x')}}, "\x1b[Hx"},
        {"row 1 by column alone", {{1, 40, make_cell('Z', 14, 1)}}, "\x1b[;40H\x1b[93;44mZ"},
        {"column 1 by row alone", {{4, 1, make_cell(219, 15)}}, "\x1b[4H\x1b[97m\xe2\x96\x88"},
        {"bright white", {{10, 20, make_cell('#', 15)}}, "\x1b[10;20H\x1b[97m#"},
        {"cursor step right",
         {{10, 20, make_cell('#', 15)}, {10, 21, make_cell('#', 4)}},
         "\x1b[10;20H\x1b[97m#\x1b[31m#"},
        {"cursor step down",
         {{10, 20, make_cell('#', 15)}, {11, 20, make_cell('#', 4)}},
         "\x1b[10;20H\x1b[97m#\n\b\x1b[31m#"},
        {"a blank on another background", {{3, 3, make_cell(' ', 7, 1)}}, "\x1b[3;3H\x1b[44m "},
        {"blink on, then off",
         {{2, 2, make_cell('A', 4, 0, true)}, {2, 3, make_cell('B', 4)}},
         "\x1b[2;2H\x1b[31;5mA\x1b[25mB"},
        {"an unchanged blank rewritten instead of a motion",
         {{10, 20, make_cell('x')}, {10, 22, make_cell('y')}},
         "\x1b[10;20Hx y"},
        {"down a row and back to its start",
         {{12, 70, make_cell('a')}, {13, 2, make_cell('b')}},
         "\x1b[12;70Ha\n\r b"},
        {"cursor shown", {}, "\x1b[6;38H\x1b[?25h", 6, 38},
        {"straight up to a cursor past the row's end, shown on column 80",
         {},
         "\x1b[19A\x1b[?25h",
         6,
         81},
    };
    for (const SmallChangeCase& c : cases) {
        EXPECT_EQ(bytes_for(c.changes, true, c.cursor_row, c.cursor_col), c.expected) << c.name;
    }
}

TEST(ScreenEncoderBytes, WithoutUtf8OnlyAsciiIsSent) {
    const std::vector<SmallChangeCase> cases{
        {"the full block in reverse video", {{4, 1, make_cell(219, 15)}}, "\x1b[4H\x1b[97;7m "},
        {"reverse video off for the next character",
         {{4, 1, make_cell(219, 15)}, {4, 2, make_cell('x', 15)}},
         "\x1b[4H\x1b[97;7m \x1b[27mx"},
        {"other characters as '?'", {{4, 1, make_cell(130)}}, "\x1b[4H?"},
    };
    for (const SmallChangeCase& c : cases) {
        EXPECT_EQ(bytes_for(c.changes, false), c.expected) << c.name;
    }

    // Characters 130 and 131 both show as '?' without UTF-8, so changing one into the other in the
    // same colours must send nothing.
    ScreenEncoder encoder(false);
    Screen screen;
    screen.cell(1, 1) = make_cell(130);
    std::string out;
    encoder.encode(screen, out);
    screen.cell(1, 1) = make_cell(131);
    out.clear();
    encoder.encode(screen, out);
    EXPECT_EQ(out, "");
}

TEST(ScreenEncoderBytes, OnAWiderTerminalColumn80LeavesTheCursorOnColumn81) {
    for (bool wider : {false, true}) {
        ScreenEncoder encoder;
        encoder.set_geometry(Screen::kRows, wider);
        Screen screen;
        std::string out;
        encoder.encode(screen, out);
        // This write puts the cursor where the two terminals differ: column 80 on the narrow one,
        // column 81 on the wider. Going back to column 79 then takes one backspace or two.
        screen.cell(5, 80) = make_cell('x');
        out.clear();
        encoder.encode(screen, out);
        screen.cell(5, 79) = make_cell('y');
        out.clear();
        encoder.encode(screen, out);
        EXPECT_EQ(out, wider ? "\b\by" : "\by");
    }
}

TEST(ScreenEncoderBytes, OnTwentyFourRowsRow25IsNeverWritten) {
    ScreenEncoder encoder;
    encoder.set_geometry(Screen::kRows - 1, false);
    Screen screen;
    // Row 25 alone holds '#', so finding none in the output proves that the row was skipped.
    for (int col = 1; col <= Screen::kCols; ++col) screen.cell(25, col) = make_cell('#', 15);
    AnsiInterpreter term(24, 80);
    std::string out;
    encoder.encode(screen, out);
    term.feed(out);
    EXPECT_EQ(out.find('#'), std::string::npos);
    EXPECT_EQ(term.scrolls(), 0);
    EXPECT_EQ(difference(term, screen, 24, true), "");

    // The cursor on row 25 shows on the last row there is.
    screen.set_cursor_visible(true);
    // The encoder clamps the row to the 24 it shows, so 25 becomes 24 while column 10 is kept.
    screen.move_cursor(25, 10);
    out.clear();
    encoder.encode(screen, out);
    term.feed(out);
    EXPECT_EQ(term.cursor_row(), 24);
    EXPECT_EQ(term.cursor_col(), 10);
    EXPECT_TRUE(term.cursor_visible());
}

TEST(ScreenEncoderBytes, InvalidateRepaintsEveryCell) {
    ScreenEncoder encoder;
    Screen screen;
    screen.move_cursor(3, 5);
    screen.write("kept");
    AnsiInterpreter term(25, 80);
    std::string out;
    encoder.encode(screen, out);
    term.feed(out);

    // Someone else drew over the terminal: only a repaint of every cell mends it.
    term.scribble(U'Z');
    // Must go with the scribble: the encoder cannot see the foreign drawing and would otherwise
    // find nothing to send.
    encoder.invalidate();
    out.clear();
    encoder.encode(screen, out);
    term.feed(out);
    EXPECT_EQ(term.errors(), std::vector<std::string>{});
    EXPECT_EQ(difference(term, screen, 25, true), "");
    // Each of the 25 x 80 cells costs at least one byte, so a full repaint cannot be shorter than
    // 2000.
    EXPECT_GE(out.size(), std::size_t{Screen::kRows * Screen::kCols});
}

// Random screens and changes, read back through the interpreter: every cell, colour and
// the cursor must match the model, and a second encode must have nothing to say.
TEST(ScreenEncoderProperty, DecodedBytesShowTheModel) {
    struct Config {
        bool utf8;
        int term_rows;
        int term_cols;
    };
    // Covers a terminal of exactly the area's size, one a row short, one larger both ways and one
    // both short and wide, since rows shown and the cursor after column 80 depend on these.
    const std::vector<Config> configs{
        {true, 25, 80}, {true, 24, 80}, {true, 30, 100}, {false, 25, 80}, {false, 24, 120}};
    // Few characters, some repeated for weight, so that neighbours and successive values are often
    // equal and the paths that skip or rewrite cells get used.
    const std::vector<std::uint8_t> alphabet{' ', ' ', ' ', 0,   '#', '#', '*', '@',
                                             '1', '8', 219, 219, 255, 1,   130, 176};
    for (const Config& config : configs) {
        // The seed depends on the size alone: both 25 x 80 runs get 1234 + 175 + 80 = 1489, and so
        // the same changes with and without UTF-8.
        std::mt19937 rng(1234U + static_cast<unsigned>(config.term_rows * 7 + config.term_cols));
        auto pick = [&rng](int low, int high) {
            return std::uniform_int_distribution<int>(low, high)(rng);
        };
        const int last_letter = static_cast<int>(alphabet.size()) - 1;
        auto random_cell = [&] {
            const std::uint8_t ch = pick(0, 9) == 0
                                        ? static_cast<std::uint8_t>(pick(0, 255))
                                        : alphabet[static_cast<std::size_t>(pick(0, last_letter))];
            // Backgrounds stop at 7 because the encoder takes them modulo 8, while foregrounds go
            // to 15 for the bright codes.
            return make_cell(ch, pick(0, 15), pick(0, 7), pick(0, 4) == 0);
        };
        // A 30-row terminal still shows 25 rows; set_geometry asserts that the number is 25 or 24.
        const int rows_shown = config.term_rows == 24 ? 24 : 25;
        ScreenEncoder encoder(config.utf8);
        encoder.set_geometry(rows_shown, config.term_cols > 80);
        AnsiInterpreter term(config.term_rows, config.term_cols);
        // The terminal starts full of junk, so a cell missed by the first encode shows up as a
        // difference.
        term.scribble(U'Z');

        Screen screen;
        for (int row = 1; row <= Screen::kRows; ++row)
            for (int col = 1; col <= Screen::kCols; ++col) screen.cell(row, col) = random_cell();

        for (int step = 0; step < 300; ++step) {
            switch (pick(0, 7)) {
            case 0:
            case 1: {
                const int n = pick(1, 6);
                for (int i = 0; i < n; ++i) screen.cell(pick(1, 25), pick(1, 80)) = random_cell();
                break;
            }
            case 2: {
                const int row = pick(1, 25);
                const int from = pick(1, 80);
                const Cell c = random_cell();
                for (int col = from; col <= std::min(80, from + pick(0, 70)); ++col)
                    screen.cell(row, col) = c;
                break;
            }
            // A column down to row 25 makes the encoder step down cell by cell, often by LF, right
            // to the last row shown, where one LF too many would scroll.
            case 3: {
                const int col = pick(1, 80);
                const Cell c = random_cell();
                for (int row = pick(1, 25); row <= 25; ++row) screen.cell(row, col) = c;
                break;
            }
            case 4:
                screen.set_cursor_visible(!screen.cursor_visible());
                screen.move_cursor(pick(1, 25), pick(1, 80));
                if (pick(0, 2) == 0) {
                    screen.move_cursor(screen.cursor_row(), 80);
                    screen.write("!");  // past the row's end
                }
                break;
            // The encoder has no scrolling sequence, so a scrolled model goes out as ordinary cell
            // changes and the terminal's own scroll count stays 0.
            case 5: screen.scroll(); break;
            case 6:
                // Blanks and colours only: what looks the same must not be sent.
                screen.cell(pick(1, 25), pick(1, 80)).fg = static_cast<std::uint8_t>(pick(0, 15));
                break;
            default:
                // About one step in 80 gets here; the other steps of this branch change nothing
                // and must leave the screen right.
                if (pick(0, 9) == 0) {
                    term.scribble(U'Z');
                    encoder.invalidate();
                }
            }
            std::string out;
            encoder.encode(screen, out);
            term.feed(out);
            // ASSERT ends the test at the first bad step, as later ones would only build on a
            // state already wrong.
            ASSERT_EQ(term.errors(), std::vector<std::string>{}) << "step " << step;
            ASSERT_EQ(difference(term, screen, rows_shown, config.utf8), "")
                << "step " << step << ", utf8 " << config.utf8 << ", " << config.term_rows << " x "
                << config.term_cols;
            ASSERT_EQ(term.scrolls(), 0);
            out.clear();
            // For a blank the encoder remembers the pen's foreground rather than the model's, so
            // this also checks that such a cell still counts as unchanged.
            encoder.encode(screen, out);
            ASSERT_EQ(out, "") << "step " << step;
        }
    }
}

// The game's screens, built the way the game draws them.
struct GameScreens : ::testing::Test {
    static constexpr int kOffset = 5;  // board column x is screen column x + 5

    void draw_menu_with_custom_prompts() {
        screen.set_color(15, 0);
        screen.clear();
        screen.print_line(std::string(23, ' ') + "Select your difficulty level");
        screen.set_color(2);
        screen.print_line(std::string(27, ' ') + "1: Newbie: 10x10");
        screen.set_color(3);
        screen.print_line(std::string(26, ' ') + "2: Advancer: 15x15");
        screen.set_color(4);
        screen.print_line(std::string(24, ' ') + "3: Professional: 20x20");
        screen.set_color(5);
        screen.print_line(std::string(30, ' ') + "4: Custom");
        screen.print_line(std::string(30, ' ') + "height = 23");
        screen.print_line(std::string(30, ' ') + "width = 69");
        screen.print_line(std::string(25, ' ') + "number of bombs = 1584");
    }

    void draw_cell(int x, int y, std::uint8_t glyph, int fg) {
        screen.set_color(fg);
        screen.move_cursor(y, x + kOffset);
        screen.print_line(std::string(1, static_cast<char>(glyph)));
    }

    // The filling order does not affect the output, because encode scans the finished model row by
    // row.
    void draw_board(int width, int height) {
        screen.clear();
        screen.set_color(15, 0);
        for (int x = 1; x <= width; ++x)
            for (int y = 1; y <= height; ++y) draw_cell(x, y, '#', 15);
    }

    // The glyphs are read back from the model, so a new one must be drawn before this call. The
    // old place is drawn first: when both places are the same, the red of the second draw has to
    // win.
    void redraw_cursor(int prev_x, int prev_y, int x, int y) {
        draw_cell(prev_x, prev_y, screen.cell(prev_y, prev_x + kOffset).ch, 15);
        draw_cell(x, y, screen.cell(y, x + kOffset).ch, 4);
        screen.set_color(15);
    }

    // Returns the size of the difference from the previous present, or of a full paint on the
    // first call or after invalidate.
    std::size_t present() {
        std::string out;
        encoder.encode(screen, out);
        term.feed(out);
        EXPECT_EQ(term.errors(), std::vector<std::string>{});
        EXPECT_EQ(difference(term, screen, 25, true), "");
        return out.size();
    }

    static void report(const char* what, std::size_t bytes) {
        std::printf("[   bytes  ] %s: %zu\n", what, bytes);
    }

    Screen screen;
    ScreenEncoder encoder;
    // The size must agree with the encoder's default geometry, 25 rows and no wider than the area.
    AnsiInterpreter term{25, 80};
};

TEST_F(GameScreens, LargestBoardAfterTheMenuAndEveryPlayStepStayWithinTheirBytes) {
    draw_menu_with_custom_prompts();
    present();
    draw_board(69, 23);
    redraw_cursor(1, 1, 1, 1);
    const std::size_t board = present();
    report("69 x 23 board over the menu and custom prompts", board);
    // The 69 x 23 = 1587 cells cost one byte each, and the 22 moves to a next row 6 bytes each,
    // such as ESC [2;6H, which makes 1719 before the few colour changes.
    EXPECT_LE(board, 2200U);

    struct Move {
        const char* name;
        int dx;
        int dy;
    };
    int x = 1;
    int y = 1;
    for (const Move& move : {Move{"cursor right", 1, 0}, Move{"cursor down", 0, 1},
                             Move{"cursor left", -1, 0}, Move{"cursor up", 0, -1}}) {
        redraw_cursor(x, y, x + move.dx, y + move.dy);
        x += move.dx;
        y += move.dy;
        const std::size_t bytes = present();
        report(move.name, bytes);
        // A move recolours two cells. The first one, to the right, takes 12 bytes: 5 for ESC [;6H,
        // 1 for the '#' in the white already in effect, 5 for the change to red and 1 for the
        // second '#'.
        EXPECT_LE(bytes, 24U) << move.name;
    }

    // A flag: the cursor cell's character alone changes.
    draw_cell(x, y, '*', 15);
    redraw_cursor(x, y, x, y);
    const std::size_t flag = present();
    report("flag", flag);
    EXPECT_LE(flag, 24U);

    // The cell turns white and then red again in the model alone; encode sees just the end state,
    // so nothing is sent.
    redraw_cursor(x, y, x, y);
    EXPECT_EQ(present(), 0U);
}

TEST_F(GameScreens, OpeningTheLargestCrossStaysWithin1000Bytes) {
    draw_board(69, 23);
    redraw_cursor(1, 1, 35, 12);
    present();
    // Full blocks are the costliest glyph (three bytes each).
    for (int x = 1; x <= 69; ++x) draw_cell(x, 12, 219, 15);
    for (int y = 1; y <= 23; ++y) draw_cell(35, y, 219, 15);
    // Both loops drew the centre in white, so the red cursor has to be put back.
    redraw_cursor(35, 12, 35, 12);
    const std::size_t cross = present();
    report("largest cross opened (all full blocks)", cross);
    // The cross has 69 + 23 - 1 = 91 cells, or 273 bytes of glyphs. Most steps down the column add
    // an LF and a backspace, and the rest is a few longer motions and colour changes.
    EXPECT_LE(cross, 1000U);
}

TEST_F(GameScreens, FullRepaintSizes) {
    // The title's second showing: blinking red, every cell written in one pen.
    screen.set_color(20, 0);
    screen.clear();
    for (int i = 0; i < 4; ++i) screen.print_line(std::string(78, ' '));
    for (std::string_view row : TITLE_ART) screen.print_line(row);
    screen.print_line("");
    screen.print_line(CREDIT_LINE);
    // Nothing has been encoded yet in this fixture, so this is a full repaint without a call to
    // invalidate.
    const std::size_t title = present();
    report("full repaint, title art in blinking red", title);

    // The largest board in mid-game: counts, open blocks, flags and the red cursor.
    draw_board(69, 23);
    // The standard fixes the output of mt19937, and the modulo below keeps it, so this board is
    // the same with each library.
    std::mt19937 rng(7);
    const std::array<std::uint8_t, 6> glyphs{'#', '#', '*', 219, '1', '3'};
    for (int x = 1; x <= 69; ++x)
        for (int y = 1; y <= 23; ++y) draw_cell(x, y, glyphs[rng() % glyphs.size()], 15);
    redraw_cursor(1, 1, 30, 10);
    // Without this, present would measure the difference from the title instead of a full repaint.
    encoder.invalidate();
    const std::size_t board = present();
    report("full repaint, 69 x 23 board in mid-game", board);

    // The costliest screen: every cell its own character and colours.
    for (int row = 1; row <= 25; ++row)
        for (int col = 1; col <= 80; ++col)
            screen.cell(row, col) =
                make_cell(static_cast<std::uint8_t>(rng() % 256U), static_cast<int>(rng() % 16U),
                          static_cast<int>(rng() % 8U), rng() % 5U == 0);
    encoder.invalidate();
    const std::size_t varied = present();
    report("full repaint, random characters and colours", varied);

    // Every cell is written at least once.
    for (std::size_t bytes : {title, board, varied}) EXPECT_GE(bytes, 2000U);
}

}  // namespace
}  // namespace qolt
