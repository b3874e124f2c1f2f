/*
 * Feeds the encoder's bytes to a terminal interpreter and compares what that shows with the screen
 * model. Tables of small cases go through one helper, which paints a first screen, encodes a
 * second and reports bytes, complaints and differences; other tests drive encoder and interpreter
 * side by side, some with random screens on each terminal configuration. The encoder writes only
 * differences from what it believes is shown, so the interpreter must receive the same output in
 * the same order, and a picture changed behind the encoder's back needs an invalidate. One test
 * checks the interpreter itself.
 */
#include "ansi/encoder.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// The masks keep 16 foregrounds and 8 backgrounds, so a background of 9 would become 1. With the
// defaults a blank from here is the same blank in black that a fresh screen holds.
Cell make_cell(std::uint8_t ch, int fg = 7, int bg = 0, bool blink = false) {
    return Cell{ch, static_cast<std::uint8_t>(fg & 15), static_cast<std::uint8_t>(bg & 7), blink};
}

struct Change {
    // Rows and columns count from 1, as in the model: 1 to 25 and 1 to 80.
    int row;
    int col;
    Cell cell;
};

// From a blank screen with the `before` changes already shown to the screen with the
// changes. Most cases bound the bytes, so that any encoding as short passes; the few with
// `exact` anchor the shortest forms themselves.
struct EncodeCase {
    // The tables fill these fields by position, so a case that needs a later one spells out those
    // before it, as in `nullptr, 0, 0, before`. A new field belongs at the end, with a default.
    const char* name;
    std::vector<Change> changes;
    std::size_t most;  // bytes at most
    const char* exact = nullptr;
    int cursor_row = 0;  // non-zero: the model's cursor visible there
    // A column of 81 asks for the cursor past the row's end, where writing column 80 leaves it.
    int cursor_col = 0;
    // These cells stand only on the first screen. One that is to stay must be repeated in
    // `changes`; otherwise the second screen has a blank there and the encoder has to remove it.
    std::vector<Change> before = {};
};

// What a strict terminal of these capabilities shows of the case's second screen: the
// encoder's bytes for it, the terminal's complaints and how it differs from the model.
struct Shown {
    std::string bytes;
    // Collected over both screens, so a complaint about the first paint fails the case too.
    std::vector<std::string> errors;
    std::string difference;
};

// Encoder and interpreter get the same capabilities, so a sequence the encoder should not have
// used comes back as an error. The first screen's bytes are fed but not returned: the bounds count
// only the step from the first screen to the second.
Shown shown_after(const EncodeCase& c, bool utf8, const TerminalCaps& caps) {
    ScreenEncoder encoder(utf8, caps);
    AnsiInterpreter term(Screen::ROWS, Screen::COLS, true, caps);
    // The terminal starts full of a character the cases do not use, so a cell left out of the
    // first paint shows up as a difference.
    term.scribble(U'Z');
    Screen screen;
    for (const Change& change : c.before) screen.cell(change.row, change.col) = change.cell;
    std::string out;
    encoder.encode(screen, out);
    term.feed(out);
    // Starting again from a fresh screen drops the `before` cells and also puts the model's cursor
    // back to its initial place and visibility.
    screen = Screen{};
    for (const Change& change : c.changes) screen.cell(change.row, change.col) = change.cell;
    if (c.cursor_row != 0) {
        screen.set_cursor_visible(true);
        if (c.cursor_col > Screen::COLS) {
            // Only writing in column 80 puts the cursor past the row's end.
            screen.move_cursor(c.cursor_row, Screen::COLS);
            // Writing the character the cell already holds moves the cursor on without changing
            // the glyph, so the case measures the cursor motion alone.
            screen.write(std::string(1, static_cast<char>(screen.cell(c.cursor_row, 80).ch)));
        } else {
            screen.move_cursor(c.cursor_row, c.cursor_col);
        }
    }
    // The encoder appends to the string, so without this the first paint would count towards the
    // bound.
    out.clear();
    encoder.encode(screen, out);
    term.feed(out);
    return {out, term.errors(), difference(term, screen, Screen::ROWS, utf8)};
}

void expect_shown_within(const std::vector<EncodeCase>& cases, bool utf8,
                         const TerminalCaps& caps) {
    for (const EncodeCase& c : cases) {
        const Shown shown = shown_after(c, utf8, caps);
        EXPECT_EQ(shown.errors, std::vector<std::string>{}) << c.name;
        EXPECT_EQ(shown.difference, "") << c.name;
        EXPECT_LE(shown.bytes.size(), c.most)
            << c.name << ": " << ::testing::PrintToString(shown.bytes);
        // The bound alone accepts any encoding as short; the exact form is compared only for the
        // cases that name one.
        if (c.exact != nullptr) {
            EXPECT_EQ(shown.bytes, c.exact) << c.name;
        }
    }
}

// The bounds are sums of the sequences. For the blinking A at 2,2 and plain B at 2,3, B first
// takes 6 bytes of motion, 5 of colour, B, two backspaces, 4 for blink and A: 19. A first would
// take 6 + 7 + 1, then 5 to end the blink and B: 20.
TEST(ScreenEncoderBytes, SmallChangesTakeTheShortestBytes) {
    // Model colours and terminal codes number red and blue the other way round: foreground 4 goes
    // out as 31 and background 1 as 44. A full block of foreground 15 costs 11 bytes as a blank on
    // 107 (4 + 6 + 1), but 12 as a glyph (4 + 5 + 3), because the block takes three bytes in
    // UTF-8. A blinking block cannot take that way, since a blank has nothing to blink.
    const std::vector<EncodeCase> cases{
        {"nothing changed", {}, 0},
        {"a blank in another foreground looks the same", {{5, 5, make_cell(' ', 15)}}, 0},
        {"a blinking blank looks the same", {{5, 5, make_cell(' ', 4, 0, true)}}, 0},
        {"a blank after a blinking character is written without blink",
         {{2, 2, make_cell('A', 4, 0, true)}, {2, 3, make_cell(' ', 4, 1, true)}},
         23},
        {"the character just left of the cursor", {{25, 79, make_cell('x')}}, 2},
        {"the top-left corner", {{1, 1, make_cell('x')}}, 4, "\x1b[Hx"},
        {"row 1 by column alone", {{1, 40, make_cell('Z', 14, 1)}}, 15, "\x1b[;40H\x1b[93;44mZ"},
        {"column 1 by row alone", {{4, 1, make_cell(219, 15)}}, 12},
        {"a full block as a blank on its bright colour",
         {{4, 1, make_cell(219, 15)}},
         11,
         "\x1b[4H\x1b[107m "},
        {"a full block as a blank on its dark colour",
         {{4, 1, make_cell(219, 4, 1)}},
         10,
         "\x1b[4H\x1b[41m "},
        {"a blinking full block keeps its glyph",
         {{4, 1, make_cell(219, 15, 0, true)}},
         14,
         "\x1b[4H\x1b[97;5m\xe2\x96\x88"},
        {"a block beside a bright white blank looks the same as it",
         {{4, 1, make_cell(219, 15)}, {4, 2, make_cell(219, 15)}, {4, 3, make_cell('x', 15)}},
         21,
         "\x1b[4H\x1b[107m  \x1b[97;40mx"},
        {"bright white", {{10, 20, make_cell('#', 15)}}, 14},
        {"cursor step right", {{10, 20, make_cell('#', 15)}, {10, 21, make_cell('#', 4)}}, 20},
        {"cursor step down",
         {{10, 20, make_cell('#', 15)}, {11, 20, make_cell('#', 4)}},
         22,
         "\x1b[10;20H\x1b[97m#\n\b\x1b[31m#"},
        {"a blank on another background", {{3, 3, make_cell(' ', 7, 1)}}, 12},
        {"blink on, then off: the plain one first, as it needs fewer codes",
         {{2, 2, make_cell('A', 4, 0, true)}, {2, 3, make_cell('B', 4)}},
         19},
        {"an unchanged blank rewritten instead of a motion",
         {{10, 20, make_cell('x')}, {10, 22, make_cell('y')}},
         11},
        {"down a row and back to its start",
         {{12, 70, make_cell('a')}, {13, 2, make_cell('b')}},
         13},
        {"cursor shown", {}, 13, nullptr, 6, 38},
        {"straight up to a cursor past the row's end, shown on column 80",
         {},
         11,
         "\x1b[19A\x1b[?25h",
         6,
         81},
    };
    // The default capabilities lack repeat, erase characters, reverse index and the absolute row
    // and column motions, so these cases have to be met with the plain motions and written blanks.
    expect_shown_within(cases, true, {});
}

TEST(ScreenEncoderBytes, WithoutUtf8OnlyAsciiIsSent) {
    // The blinking block needs blink, foreground and reverse video together: 4 bytes of motion, 9
    // for `97;5;7` and the blank make 14. The x after it shares colour and blink, so only reverse
    // video has to end, 5 bytes more, and with the x the bound is 20.
    const std::vector<EncodeCase> cases{
        {"the full block as a blank on its colour",
         {{4, 1, make_cell(219, 15)}},
         11,
         "\x1b[4H\x1b[107m "},
        {"a blinking full block in reverse video",
         {{4, 1, make_cell(219, 15, 0, true)}},
         14,
         "\x1b[4H\x1b[97;5;7m "},
        {"reverse video off for the next character",
         {{4, 1, make_cell(219, 15, 0, true)}, {4, 2, make_cell('x', 15, 0, true)}},
         20},
        {"other characters as '?'", {{4, 1, make_cell(130)}}, 5},
    };
    expect_shown_within(cases, false, {});
    for (const EncodeCase& c : cases) {
        const std::string bytes = shown_after(c, false, {}).bytes;
        EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](char b) {
            // Where `char` is signed, the byte 0xe2 would be -30 and pass as ASCII; the cast makes
            // it 226.
            return static_cast<unsigned char>(b) < 0x80;
        })) << c.name;
    }

    ScreenEncoder encoder(false);
    Screen screen;
    screen.cell(1, 1) = make_cell(130);
    std::string out;
    encoder.encode(screen, out);
    // Characters 130 and 131 both go out as '?', so the model changes while the terminal's picture
    // does not, and nothing may be sent.
    screen.cell(1, 1) = make_cell(131);
    out.clear();
    encoder.encode(screen, out);
    EXPECT_EQ(out, "");
}

// Both ends are included: columns 10 to 29 give 20 cells.
std::vector<Change> row_of(int row, int first, int last, Cell cell) {
    std::vector<Change> changes;
    for (int col = first; col <= last; ++col) changes.push_back({row, col, cell});
    return changes;
}

// Puts the x on the first screen as well. The case has the same x among its changes, so it stays
// put and keeps the blanks left of it from being erased to the row's end along with the rest.
std::vector<Change> with_x(std::vector<Change> changes) {
    changes.push_back({7, 60, make_cell('x')});
    return changes;
}

// Each bound leaves room only for the short form. Twenty equal cells go out as one character and a
// repeat of 19: 7 + 5 + 1 + 5 = 18 bytes. Clearing columns 40 to 50 fits in 10 as `\x1b[40G` and
// `\x1b[11X`. From row 20 to row 9, row absolute takes 4 bytes where `\x1b[11A` takes 5.
TEST(ScreenEncoderBytes, TheWholeRepertoireWhereTheTerminalHasIt) {
    // Every cell of the first screen is filled, so going back to an almost blank second one makes
    // erasing the whole screen the cheapest way.
    std::vector<Change> everywhere;
    for (int row = 1; row <= Screen::ROWS; ++row) {
        const std::vector<Change> full = row_of(row, 1, 80, make_cell('#'));
        everywhere.insert(everywhere.end(), full.begin(), full.end());
    }
    const std::vector<EncodeCase> cases{
        {"a character repeated", row_of(5, 10, 29, make_cell('#', 15)), 18,
         "\x1b[5;10H\x1b[97m#\x1b[19b"},
        {"up one row by reverse index", {{10, 20, make_cell('a')}}, 17, nullptr, 9, 21},
        {"far left by column absolute", {{10, 74, make_cell('a')}}, 19, nullptr, 10, 9},
        {"far up by row absolute", {{20, 30, make_cell('a')}}, 19, nullptr, 9, 31},
        {"blanks to the row's end erased", {}, 8, nullptr, 0, 0, row_of(7, 60, 80, make_cell('#'))},
        {"blanks inside a row erased",
         {{7, 60, make_cell('x')}},
         10,
         nullptr,
         0,
         0,
         with_x(row_of(7, 40, 50, make_cell('#')))},
        {"the whole screen erased",
         {{1, 1, make_cell('x')}},
         8,
         "\x1b[2J\x1b[Hx",
         0,
         0,
         everywhere},
    };
    expect_shown_within(cases, true, all_capabilities());
}

// Erasing is worth it only where erased cells take the background in effect: without it
// the terminal would show them in its own colours, which the interpreter tells apart.
TEST(ScreenEncoderBytes, WithoutBackColourEraseBlanksAreWritten) {
    // The bound of 13 still counts on repeat: 7 bytes of motion, one blank and a repeat of 10,
    // which takes 5, cover the 11 cells.
    TerminalCaps caps = all_capabilities();
    caps.back_colour_erase = false;
    expect_shown_within(
        {{"blanks inside a row", {}, 13, nullptr, 0, 0, row_of(7, 40, 50, make_cell('#'))}}, true,
        caps);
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
        // The geometry must be set before the clear: any change of it forgets what the terminal
        // shows, and so would throw away what the clear leaves.
        encoder.set_geometry(Screen::ROWS, false, c.taller);
        std::string out;
        encoder.clear(out);
        EXPECT_EQ(out, c.expected) << c.name;
        // What follows shows the model on such a terminal.
        AnsiInterpreter term(c.taller ? 30 : 25, 80, false, c.caps);
        // The clear has to remove these, and a cell that the next encode wrongly takes for blank
        // would still be compared with the model.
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
            // The motion to 12,30 takes 8 bytes and the text 4, which leaves room for the 6 that
            // set the cursor's visibility. Painting the blanks as well would go far beyond that.
            EXPECT_LT(out.size(), 20U) << c.name;
        }
    }
}

TEST(ScreenEncoderBytes, OnAWiderTerminalColumn80LeavesTheCursorOnColumn81) {
    // After x in column 80 the cursor stands on 80 of an 80-column terminal but on 81 of a wider
    // one. Reaching column 79 takes one backspace or two, and with the y that gives the bounds of
    // 2 and 3.
    for (bool wider : {false, true}) {
        SCOPED_TRACE(wider ? "wider" : "80 columns");
        ScreenEncoder encoder;
        encoder.set_geometry(Screen::ROWS, wider);
        AnsiInterpreter term(Screen::ROWS, wider ? 100 : 80);
        Screen screen;
        std::string out;
        encoder.encode(screen, out);
        screen.cell(5, 80) = make_cell('x');
        // Appended to the first paint without clearing the string; the terminal then receives both
        // in one go.
        encoder.encode(screen, out);
        term.feed(out);
        screen.cell(5, 79) = make_cell('y');
        out.clear();
        encoder.encode(screen, out);
        term.feed(out);
        EXPECT_EQ(term.errors(), std::vector<std::string>{});
        EXPECT_EQ(difference(term, screen, Screen::ROWS, true), "");
        // Back over the one or two columns the cursor stands right of.
        EXPECT_LE(out.size(), wider ? 3U : 2U);
    }
}

TEST(ScreenEncoderBytes, OnTwentyFourRowsRow25IsNeverWritten) {
    ScreenEncoder encoder;
    encoder.set_geometry(Screen::ROWS - 1, false);
    Screen screen;
    // Row 25 of the model is filled with a character found nowhere else on the screen, so its
    // absence from the output proves that the row was left alone.
    for (int col = 1; col <= Screen::COLS; ++col) screen.cell(25, col) = make_cell('#', 15);
    AnsiInterpreter term(24, 80);
    std::string out;
    encoder.encode(screen, out);
    term.feed(out);
    EXPECT_EQ(out.find('#'), std::string::npos);
    EXPECT_EQ(term.scrolls(), 0);
    EXPECT_EQ(difference(term, screen, 24, true), "");

    // The cursor on row 25 shows on the last row there is.
    screen.set_cursor_visible(true);
    // The row is brought down to 24 while the column stays 10.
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
    // Without this the encoder would still believe that the terminal shows the model and would
    // send nothing.
    encoder.invalidate();
    out.clear();
    encoder.encode(screen, out);
    term.feed(out);
    EXPECT_EQ(term.errors(), std::vector<std::string>{});
    EXPECT_EQ(difference(term, screen, 25, true), "");
    // The default capabilities offer no repeat, erase characters or back-colour erase, so each of
    // the 25 * 80 = 2000 cells costs at least one byte.
    EXPECT_GE(out.size(), std::size_t{Screen::ROWS * Screen::COLS});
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
    // Each variant takes one ability away from the one it is copied from. The last two are named
    // after what is left: `mono_bold` has lost reverse video and `mono_reverse` has lost bold.
    ascii_repeat.repeat_beyond_ascii = false;
    TerminalCaps mono = all;
    mono.no_colour = true;
    TerminalCaps mono_no_blink = mono;
    mono_no_blink.blink = false;
    TerminalCaps mono_bold = mono;
    mono_bold.reverse_video = false;
    TerminalCaps mono_reverse = mono;
    mono_reverse.bold = false;
    // The repeat past the row's end starts at column 78: the character leaves the cursor on 79,
    // and three more would need columns 79, 80 and 81.
    const std::vector<Case> cases{
        {"repeat right after a character", all, "#\x1b[5b", ""},
        {"repeat beyond the capabilities", {}, "#\x1b[5b", "REP beyond the capabilities"},
        {"repeat after a motion", all, "#\x1b[C\x1b[5b", "REP not straight after a character"},
        {"repeat twice", all, "#\x1b[2b\x1b[2b", "REP not straight after a character"},
        {"repeat past the row's end", all, "\x1b[;78H#\x1b[3b", "REP past the row's end"},
        {"repeat of a block where only ASCII repeats", ascii_repeat, "\xe2\x96\x88\x1b[3b",
         "REP of a character beyond ASCII"},
        {"repeat of a block", all, "\xe2\x96\x88\x1b[3b", ""},
        {"erase with blink", all, "\x1b[0;31;40;5m\x1b[3X",
         "erase with blink, reverse video or bold"},
        {"erase in reverse video", all, "\x1b[0;31;40;7m\x1b[K",
         "erase with blink, reverse video or bold"},
        {"erase in bold", all, "\x1b[0;31;40;1m\x1b[K", "erase with blink, reverse video or bold"},
        {"erase characters beyond the capabilities", {}, "\x1b[3X", "ECH beyond the capabilities"},
        {"erase to the left", all, "\x1b[1K", "EL other than to the row's end"},
        {"reverse index on the top row", all, "\x1bM", "reverse index on the top row scrolls"},
        {"reverse index beyond the capabilities", {}, "\x1b[2H\x1bM", "unknown escape ESC M"},
        {"column absolute beyond the capabilities", {}, "\x1b[5G", "CHA beyond the capabilities"},
        {"row absolute beyond the capabilities", {}, "\x1b[5d", "VPA beyond the capabilities"},
        {"a reset without colours", all, "\x1b[0m", "reset without colours after it"},
        {"no colours: a reset alone", mono, "\x1b[0m\x1b[0;7m\x1b[27;5;1m", ""},
        {"no colours: a colour", mono, "\x1b[0;31m", "colour 31 to a terminal without colours"},
        {"no colours: a default colour", mono, "\x1b[39m",
         "colour 39 to a terminal without colours"},
        {"no colours: a bright background", mono, "\x1b[101m",
         "colour 101 to a terminal without colours"},
        {"no colours: blink it has not", mono_no_blink, "\x1b[5m", "blink beyond the capabilities"},
        {"no colours: reverse video it has not", mono_bold, "\x1b[7m",
         "reverse beyond the capabilities"},
        {"no colours: bold it has not", mono_reverse, "\x1b[1m", "bold beyond the capabilities"},
    };
    for (const Case& c : cases) {
        AnsiInterpreter term(25, 80, true, c.caps);
        term.feed(c.bytes);
        // The whole list is compared, so a case must raise exactly its one complaint, and a case
        // with an empty `error` none at all.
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
        // A cell's background reads as the colour code in effect, here 44, or as 0 for the
        // terminal's own colour.
        EXPECT_EQ(term.cell(12, 40).bg, bce ? 44 : 0);
    }
}

// Random screens and changes, read back through the interpreter: every cell, colour and
// the cursor must match the model, and a second encode must have nothing to say.
TEST(ScreenEncoderProperty, DecodedBytesShowTheModel) {
    // Repeated entries make blanks, '#' and full blocks more frequent than the rest, which favours
    // runs and cells that look alike.
    const std::vector<std::uint8_t> alphabet{' ', ' ', ' ', 0,   '#', '#', '*', '@',
                                             '1', '8', 219, 219, 255, 1,   130, 176};
    for (const TerminalConfig& config : terminal_configs()) {
        SCOPED_TRACE(config.name);
        // The fixed seed makes a failing step come back on the next run of the same build. Each
        // added or removed `pick` shifts all the later draws.
        std::mt19937 rng(1234U + static_cast<unsigned>(config.rows * 7 + config.cols));
        auto pick = [&rng](int low, int high) {
            return std::uniform_int_distribution<int>(low, high)(rng);
        };
        const int last_letter = static_cast<int>(alphabet.size()) - 1;
        auto random_cell = [&] {
            // One cell in ten takes any of the 256 characters, so those outside the alphabet are
            // met as well.
            const std::uint8_t ch = pick(0, 9) == 0
                                        ? static_cast<std::uint8_t>(pick(0, 255))
                                        : alphabet[static_cast<std::size_t>(pick(0, last_letter))];
            return make_cell(ch, pick(0, 15), pick(0, 7), pick(0, 4) == 0);
        };
        // On a taller terminal only the model's 25 rows are compared, on a shorter one only the
        // rows it has.
        const int rows_shown = std::min(config.rows, Screen::ROWS);
        ScreenEncoder encoder = encoder_for(config);
        AnsiInterpreter term(config.rows, config.cols, true, config.caps);
        term.scribble(U'Z');

        Screen screen;
        for (int row = 1; row <= Screen::ROWS; ++row)
            for (int col = 1; col <= Screen::COLS; ++col) screen.cell(row, col) = random_cell();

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
                // The end is drawn anew for each column, so longer runs become rarer. There is at
                // least one cell, because the first column is never beyond the limit.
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
                    // Writing in column 80 is what puts the cursor past the end; a plain move to
                    // column 80 is a different state.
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
                // The text has 28 characters and may start in column 60, so it can run past column
                // 80.
                screen.write("Select your difficulty level");
                break;
            }
            default:
                // This branch is one draw in nine, and acts on one in ten of those: about twice in
                // 200 steps. The other times the model stays unchanged.
                if (pick(0, 9) == 0) {
                    term.scribble(U'Z');
                    // Must go with the scribble: the encoder cannot notice that the terminal was
                    // drawn over, and would leave the foreign cells standing.
                    encoder.invalidate();
                }
            }
            std::string out;
            encoder.encode(screen, out);
            term.feed(out);
            // Each step builds on the picture left by the one before, so the first failure ends
            // the test instead of letting later steps report its consequences.
            ASSERT_EQ(term.errors(), std::vector<std::string>{}) << "step " << step;
            ASSERT_EQ(difference(term, screen, rows_shown, config.utf8), "") << "step " << step;
            // Writing the last column of the last row must not push the screen up.
            ASSERT_EQ(term.scrolls(), 0);
            out.clear();
            encoder.encode(screen, out);
            ASSERT_EQ(out, "") << "step " << step;
        }
    }
}

// After a clear the encoder knows only what the clear left: the next screen goes out in the
// same bytes as from an encoder that never showed anything else.
TEST(ScreenEncoderProperty, AClearLeavesNothingOfWhatCameBefore) {
    for (const TerminalConfig& config : terminal_configs()) {
        SCOPED_TRACE(config.name);
        std::mt19937 rng(99U + static_cast<unsigned>(config.rows * 3 + config.cols));
        auto pick = [&rng](int low, int high) {
            return std::uniform_int_distribution<int>(low, high)(rng);
        };
        for (int trial = 0; trial < 20; ++trial) {
            Screen before;
            for (int row = 1; row <= Screen::ROWS; ++row)
                for (int col = 1; col <= Screen::COLS; ++col)
                    before.cell(row, col) = make_cell(static_cast<std::uint8_t>(pick(33, 126)),
                                                      pick(0, 15), pick(0, 7));
            // Rows blank in black, as the clear leaves them, among rows of another
            // background with a little text: erasing all first may pay there.
            Screen after;
            after.set_color(pick(0, 15), pick(1, 7));
            after.clear();
            for (int row = 1; row <= Screen::ROWS; ++row) {
                // About a third of the rows become black blanks, and a quarter of the others get
                // text. The text has 15 characters and starts no further than column 60, so it
                // ends by column 74.
                if (pick(0, 2) == 0) {
                    for (int col = 1; col <= Screen::COLS; ++col)
                        after.cell(row, col) = make_cell(' ');
                } else if (pick(0, 3) == 0) {
                    after.move_cursor(row, pick(1, 60));
                    after.write("Redo from start");
                }
            }
            ScreenEncoder used = encoder_for(config);
            std::string out;
            used.encode(before, out);
            // No terminal reads the first screen here; it only gives the encoder something to
            // remember. Its bytes are dropped, so that the comparison starts at the clear.
            out.clear();
            used.clear(out);
            used.encode(after, out);
            ScreenEncoder fresh = encoder_for(config);
            std::string expected;
            fresh.clear(expected);
            fresh.encode(after, expected);
            // Comparing the lengths first makes a mismatch fail with two numbers, before the whole
            // strings would be printed.
            ASSERT_EQ(out.size(), expected.size()) << "trial " << trial;
            ASSERT_EQ(out, expected) << "trial " << trial;
        }
    }
}

}  // namespace
}  // namespace qolt

namespace qolt {
namespace {

// A glyph written in the last column leaves the terminal waiting to wrap: writing that cell
// again where the cursor seems to be would put the glyph at the start of the next row.
TEST(ScreenEncoderBytes, TheLastColumnWrittenAgainIsWrittenInPlace) {
    for (const TerminalConfig& config : terminal_configs()) {
        SCOPED_TRACE(config.name);
        ScreenEncoder encoder = encoder_for(config);
        AnsiInterpreter term(config.rows, config.cols, config.utf8, config.caps);
        term.scribble(U'Z');
        Screen screen;
        const int rows = std::min(config.rows, Screen::ROWS);
        std::string out;
        encoder.encode(screen, out);
        // One row above the last shown, row 24 of 25, so that a wrapped glyph would land on a
        // visible row below. Only this cell changes, which leaves the cursor waiting at the row's
        // end when the next encode begins.
        screen.cell(rows - 1, Screen::COLS) = Cell{3, 1, 0, false};
        encoder.encode(screen, out);
        screen.set_color(0, 0);
        // Now the cell just written has to become blank again. The terminal gets all three encodes
        // at once, and only the final picture is compared.
        screen.clear();
        encoder.encode(screen, out);
        term.feed(out);
        EXPECT_EQ(term.errors(), std::vector<std::string>{});
        EXPECT_EQ(difference(term, screen, rows, config.utf8), "");
    }
}

}  // namespace
}  // namespace qolt
