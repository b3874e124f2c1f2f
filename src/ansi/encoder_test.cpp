#include "ansi/encoder.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "testing/ansi_interpreter.h"
#include "testing/terminal_configs.h"

namespace qolt {
namespace {

using testing::AnsiInterpreter;
using testing::difference;
using testing::encoder_for;
using testing::terminal_configs;
using testing::TerminalConfig;

Cell make_cell(std::uint8_t ch, int fg = 7, int bg = 0, bool blink = false) {
    return Cell{ch, static_cast<std::uint8_t>(fg & 15), static_cast<std::uint8_t>(bg & 7), blink};
}

struct Change {
    int row;
    int col;
    Cell cell;
};

struct SmallChangeCase {
    const char* name;
    std::vector<Change> changes;
    std::string expected;
    int cursor_row = 0;  // non-zero: the model's cursor visible there
    int cursor_col = 0;
};

// From a blank screen with the `before` changes already shown to the screen with the
// changes, on a terminal of the capabilities given.
std::string bytes_for(const std::vector<Change>& changes, bool utf8, int cursor_row = 0,
                      int cursor_col = 0, const TerminalCaps& caps = {},
                      const std::vector<Change>& before = {}) {
    ScreenEncoder encoder(utf8, caps);
    Screen screen;
    for (const Change& change : before) screen.cell(change.row, change.col) = change.cell;
    std::string out;
    encoder.encode(screen, out);
    screen = Screen{};
    for (const Change& change : changes) screen.cell(change.row, change.col) = change.cell;
    if (cursor_row != 0) {
        screen.set_cursor_visible(true);
        if (cursor_col > Screen::kCols) {
            // Only writing in column 80 puts the cursor past the row's end.
            screen.move_cursor(cursor_row, Screen::kCols);
            screen.write(std::string(1, static_cast<char>(screen.cell(cursor_row, 80).ch)));
        } else {
            screen.move_cursor(cursor_row, cursor_col);
        }
    }
    out.clear();
    encoder.encode(screen, out);
    return out;
}

TEST(ScreenEncoderBytes, SmallChangesTakeTheShortestBytes) {
    const std::vector<SmallChangeCase> cases{
        {"nothing changed", {}, ""},
        {"a blank in another foreground looks the same", {{5, 5, make_cell(' ', 15)}}, ""},
        {"a blinking blank looks the same", {{5, 5, make_cell(' ', 4, 0, true)}}, ""},
        {"a blank after a blinking character is written without blink",
         {{2, 2, make_cell('A', 4, 0, true)}, {2, 3, make_cell(' ', 4, 1, true)}},
         "\x1b[2;2H\x1b[31;5mA\x1b[44;25m "},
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
        {"blink on, then off: the plain one first, as it needs fewer codes",
         {{2, 2, make_cell('A', 4, 0, true)}, {2, 3, make_cell('B', 4)}},
         "\x1b[2;3H\x1b[31mB\b\b\x1b[5mA"},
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

struct RepertoireCase {
    const char* name;
    std::vector<Change> before;
    std::vector<Change> changes;
    std::string expected;
    int cursor_row = 0;
    int cursor_col = 0;
};

std::vector<Change> row_of(int row, int first, int last, Cell cell) {
    std::vector<Change> changes;
    for (int col = first; col <= last; ++col) changes.push_back({row, col, cell});
    return changes;
}

std::vector<Change> with_x(std::vector<Change> changes) {
    changes.push_back({7, 60, make_cell('x')});
    return changes;
}

TEST(ScreenEncoderBytes, TheWholeRepertoireWhereTheTerminalHasIt) {
    std::vector<Change> everywhere;
    for (int row = 1; row <= Screen::kRows; ++row) {
        const std::vector<Change> full = row_of(row, 1, 80, make_cell('#'));
        everywhere.insert(everywhere.end(), full.begin(), full.end());
    }
    const std::vector<RepertoireCase> cases{
        {"a character repeated",
         {},
         row_of(5, 10, 29, make_cell('#', 15)),
         "\x1b[5;10H\x1b[97m#\x1b[19b"},
        {"up one row by reverse index",
         {},
         {{10, 20, make_cell('a')}},
         "\x1b[10;20Ha\x1bM\x1b[?25h",
         9,
         21},
        {"far left by column absolute",
         {},
         {{10, 74, make_cell('a')}},
         "\x1b[10;74Ha\x1b[9G\x1b[?25h",
         10,
         9},
        {"far up by row absolute",
         {},
         {{20, 30, make_cell('a')}},
         "\x1b[20;30Ha\x1b[9d\x1b[?25h",
         9,
         31},
        {"blanks to the row's end erased", row_of(7, 60, 80, make_cell('#')), {}, "\x1b[20D\x1b[K"},
        {"blanks inside a row erased",
         with_x(row_of(7, 40, 50, make_cell('#'))),
         {{7, 60, make_cell('x')}},
         "\x1b[21D\x1b[11X"},
        {"the whole screen erased", everywhere, {{1, 1, make_cell('x')}}, "\x1b[2J\x1b[Hx"},
    };
    for (const RepertoireCase& c : cases) {
        EXPECT_EQ(
            bytes_for(c.changes, true, c.cursor_row, c.cursor_col, all_capabilities(), c.before),
            c.expected)
            << c.name;
    }
}

// Erasing is worth it only where erased cells take the background in effect.
TEST(ScreenEncoderBytes, WithoutBackColourEraseBlanksAreWritten) {
    TerminalCaps caps = all_capabilities();
    caps.back_colour_erase = false;
    const std::string bytes = bytes_for({}, true, 0, 0, caps, row_of(7, 40, 50, make_cell('#')));
    EXPECT_EQ(bytes, "\x1b[7;40H \x1b[10b");
}

TEST(ScreenEncoderBytes, ClearErasesInBlackOnlyWhereThatFillsTheArea) {
    struct Case {
        const char* name;
        TerminalCaps caps;
        bool taller;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"back-colour erase", all_capabilities(), false, "\x1b[0;37;40m\x1b[H\x1b[2J"},
        {"no back-colour erase", {}, false, "\x1b[0m\x1b[H\x1b[2J"},
        {"rows below the area keep the terminal's colours", all_capabilities(), true,
         "\x1b[0m\x1b[H\x1b[2J"},
    };
    for (const Case& c : cases) {
        ScreenEncoder encoder(true, c.caps);
        encoder.set_geometry(Screen::kRows, false, c.taller);
        std::string out;
        encoder.clear(out);
        EXPECT_EQ(out, c.expected) << c.name;
        // What follows shows the model on such a terminal.
        AnsiInterpreter term(c.taller ? 30 : 25, 80, false, c.caps);
        term.scribble(U'Z');
        term.feed(out);
        Screen screen;
        screen.move_cursor(12, 30);
        screen.write("menu");
        out.clear();
        encoder.encode(screen, out);
        term.feed(out);
        EXPECT_EQ(difference(term, screen, 25, true), "") << c.name;
        // Erased in black, the area needs only the text.
        if (c.caps.back_colour_erase && !c.taller) {
            EXPECT_LT(out.size(), 20U) << c.name;
        }
    }
}

TEST(ScreenEncoderBytes, OnAWiderTerminalColumn80LeavesTheCursorOnColumn81) {
    for (bool wider : {false, true}) {
        ScreenEncoder encoder;
        encoder.set_geometry(Screen::kRows, wider);
        Screen screen;
        std::string out;
        encoder.encode(screen, out);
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
    encoder.invalidate();
    out.clear();
    encoder.encode(screen, out);
    term.feed(out);
    EXPECT_EQ(term.errors(), std::vector<std::string>{});
    EXPECT_EQ(difference(term, screen, 25, true), "");
    EXPECT_GE(out.size(), std::size_t{Screen::kRows * Screen::kCols});
}

// The interpreter is what the encoder is checked against: it must refuse what a terminal
// of those capabilities would show otherwise.
TEST(StrictInterpreter, RefusesWhatTheTerminalWouldShowOtherwise) {
    struct Case {
        const char* name;
        TerminalCaps caps;
        std::string bytes;
        std::string error;  // empty: taken without complaint
    };
    const TerminalCaps all = all_capabilities();
    TerminalCaps ascii_repeat = all;
    ascii_repeat.repeat_beyond_ascii = false;
    const std::vector<Case> cases{
        {"repeat right after a character", all, "#\x1b[5b", ""},
        {"repeat beyond the capabilities", {}, "#\x1b[5b", "REP beyond the capabilities"},
        {"repeat after a motion", all, "#\x1b[C\x1b[5b", "REP not straight after a character"},
        {"repeat twice", all, "#\x1b[2b\x1b[2b", "REP not straight after a character"},
        {"repeat past the row's end", all, "\x1b[;78H#\x1b[3b", "REP past the row's end"},
        {"repeat of a block where only ASCII repeats", ascii_repeat, "\xe2\x96\x88\x1b[3b",
         "REP of a character beyond ASCII"},
        {"repeat of a block", all, "\xe2\x96\x88\x1b[3b", ""},
        {"erase with blink", all, "\x1b[0;31;40;5m\x1b[3X", "erase with blink or reverse video"},
        {"erase in reverse video", all, "\x1b[0;31;40;7m\x1b[K",
         "erase with blink or reverse video"},
        {"erase characters beyond the capabilities", {}, "\x1b[3X", "ECH beyond the capabilities"},
        {"erase to the left", all, "\x1b[1K", "EL other than to the row's end"},
        {"reverse index on the top row", all, "\x1bM", "reverse index on the top row scrolls"},
        {"reverse index beyond the capabilities", {}, "\x1b[2H\x1bM", "unknown escape ESC M"},
        {"column absolute beyond the capabilities", {}, "\x1b[5G", "CHA beyond the capabilities"},
        {"row absolute beyond the capabilities", {}, "\x1b[5d", "VPA beyond the capabilities"},
        {"a reset without colours", all, "\x1b[0m", "reset without colours after it"},
    };
    for (const Case& c : cases) {
        AnsiInterpreter term(25, 80, true, c.caps);
        term.feed(c.bytes);
        const std::vector<std::string> expected =
            c.error.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.error};
        EXPECT_EQ(term.errors(), expected) << c.name;
    }

    // Without back-colour erase, erased cells take the terminal's own colours.
    for (bool bce : {false, true}) {
        TerminalCaps caps = all;
        caps.back_colour_erase = bce;
        AnsiInterpreter term(25, 80, true, caps);
        term.feed("\x1b[0;37;44m\x1b[2J");
        EXPECT_EQ(term.cell(12, 40).bg, bce ? 44 : 0);
    }
}

// Random screens and changes, read back through the interpreter: every cell, colour and
// the cursor must match the model, and a second encode must have nothing to say.
TEST(ScreenEncoderProperty, DecodedBytesShowTheModel) {
    const std::vector<std::uint8_t> alphabet{' ', ' ', ' ', 0,   '#', '#', '*', '@',
                                             '1', '8', 219, 219, 255, 1,   130, 176};
    for (const TerminalConfig& config : terminal_configs()) {
        SCOPED_TRACE(config.name);
        std::mt19937 rng(1234U + static_cast<unsigned>(config.rows * 7 + config.cols));
        auto pick = [&rng](int low, int high) {
            return std::uniform_int_distribution<int>(low, high)(rng);
        };
        const int last_letter = static_cast<int>(alphabet.size()) - 1;
        auto random_cell = [&] {
            const std::uint8_t ch = pick(0, 9) == 0
                                        ? static_cast<std::uint8_t>(pick(0, 255))
                                        : alphabet[static_cast<std::size_t>(pick(0, last_letter))];
            return make_cell(ch, pick(0, 15), pick(0, 7), pick(0, 4) == 0);
        };
        const int rows_shown = std::min(config.rows, Screen::kRows);
        ScreenEncoder encoder = encoder_for(config);
        AnsiInterpreter term(config.rows, config.cols, true, config.caps);
        term.scribble(U'Z');

        Screen screen;
        for (int row = 1; row <= Screen::kRows; ++row)
            for (int col = 1; col <= Screen::kCols; ++col) screen.cell(row, col) = random_cell();

        for (int step = 0; step < 200; ++step) {
            switch (pick(0, 8)) {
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
            case 5: screen.scroll(); break;
            case 6: {
                // Blanks and colours only: what looks the same must not be sent.
                Cell& cell = screen.cell(pick(1, 25), pick(1, 80));
                cell.fg = static_cast<std::uint8_t>(pick(0, 15) & 15);
                cell.blink = !cell.blink;
                break;
            }
            case 7: {
                // Most of the screen blank at once, as a clear brings.
                screen.set_color(pick(0, 31), pick(0, 1) == 0 ? 0 : pick(0, 7));
                screen.clear();
                screen.move_cursor(pick(1, 25), pick(1, 60));
                screen.write("Select your difficulty level");
                break;
            }
            default:
                if (pick(0, 9) == 0) {
                    term.scribble(U'Z');
                    encoder.invalidate();
                }
            }
            std::string out;
            encoder.encode(screen, out);
            term.feed(out);
            ASSERT_EQ(term.errors(), std::vector<std::string>{}) << "step " << step;
            ASSERT_EQ(difference(term, screen, rows_shown, config.utf8), "") << "step " << step;
            ASSERT_EQ(term.scrolls(), 0);
            out.clear();
            encoder.encode(screen, out);
            ASSERT_EQ(out, "") << "step " << step;
        }
    }
}

}  // namespace
}  // namespace qolt
