/*
 * Checks number entry at three levels: parse_number on bare strings, LineEditor driven one key at
 * a time on a Screen, and console_read_number on a Console whose keys come from a VirtualBackend
 * script. The parser tests are tables of line, status and value, one per number kind, plus a list
 * of refused lines. The editor tests send keys through type and feed, then compare text, cells and
 * cursor, since these must stay in step across wrapping and scrolling. The console tests queue
 * their keys before the call, because the read takes keys until it returns or throws.
 */
#include "console/number_entry.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <ostream>
#include <string>
#include <vector>

#include "console/virtual_backend.h"

namespace qolt {

// Stands in qolt itself, outside the unnamed namespace below, because GoogleTest finds PrintTo by
// argument-dependent lookup in the namespace of the type. Without it a failed status comparison
// would not show the enumerator's name.
inline void PrintTo(ParsedNumber::Status status, std::ostream* out) {
    // With no default case, a compiler that checks switches over enums can point out a status
    // added later.
    switch (status) {
    case ParsedNumber::Status::kOk: *out << "kOk"; break;
    case ParsedNumber::Status::kRedo: *out << "kRedo"; break;
    case ParsedNumber::Status::kOverflow: *out << "kOverflow"; break;
    }
}

namespace {

using Status = ParsedNumber::Status;

std::string trimmed(const Screen& screen, int row) {
    std::string text = screen.row_text(row);
    // On a blank row find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole string
    // is erased. Tests that care about blanks at the row end must use row_text instead.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// ---------------------------------------------------------------- number syntax

struct ParseCase {
    std::string line;
    Status status;
    // Compared only when status is kOk; the 0 in the overflow cases is a filler.
    double value;
};

void check_parse(NumberKind kind, const std::vector<ParseCase>& cases) {
    for (const ParseCase& c : cases) {
        // Puts the typed line into the failure message, since all cases fail at the same source
        // line.
        SCOPED_TRACE("line \"" + c.line + "\"");
        const ParsedNumber got = parse_number(c.line, kind);
        EXPECT_EQ(got.status, c.status);
        if (c.status == Status::kOk) {
            // The comparison is exact, so the expected value must already be rounded to the kind
            // under test. 0 and -0 compare equal, so the sign of a zero result is not checked.
            EXPECT_EQ(got.value, c.value);
        }
    }
}

// Blanks are skipped wherever they stand, a line without anything else is 0, and D marks an
// exponent just as E does. An exponent mark with no digits after it counts as exponent 0, so "1E+"
// is 1.
TEST(ParseNumber, SingleTable) {
    // Digits and exponent must be weighed together before a line is called too large: 1 with 100
    // zeros overflows a float, yet the same digits with E-100 are exactly 1.
    const std::string hundred_zeros(100, '0');
    // Values expected for a fraction such as 0.1 are cast from float, because the result is
    // rounded to single precision before it is widened to double. Near 2^24 floats lie 2 apart, so
    // 16777217 is a tie and goes to 16777216, while a 1 thirty places after the point must still
    // tip it to 16777218.
    const std::vector<ParseCase> cases = {
        {"", Status::kOk, 0},
        {"    ", Status::kOk, 0},
        {"5", Status::kOk, 5},
        {"+5", Status::kOk, 5},
        {"-5", Status::kOk, -5},
        {"1 2", Status::kOk, 12},
        {" - 5 ", Status::kOk, -5},
        {"5.", Status::kOk, 5},
        {".5", Status::kOk, 0.5},
        {"-.25", Status::kOk, -0.25},
        {"0.1", Status::kOk, static_cast<double>(0.1F)},
        {"2.5", Status::kOk, 2.5},
        {"1E3", Status::kOk, 1000},
        {"1e3", Status::kOk, 1000},
        {"1D3", Status::kOk, 1000},
        {"1d3", Status::kOk, 1000},
        {"2.5d-1", Status::kOk, 0.25},
        {"1.5E 2", Status::kOk, 150},
        {"1E+2", Status::kOk, 100},
        {"1E", Status::kOk, 1},
        {"1E+", Status::kOk, 1},
        {"0E99999", Status::kOk, 0},
        {"1E-99999", Status::kOk, 0},
        {"-1E-99999", Status::kOk, 0},
        {"1E99999", Status::kOverflow, 0},
        {"-1E99999", Status::kOverflow, 0},
        {"1E99999999999999999999999999999", Status::kOverflow, 0},
        {"1E-99999999999999999999999999999", Status::kOk, 0},
        // The largest float, and the first value that rounds past it.
        {"3.4028235E38", Status::kOk, static_cast<double>(FLT_MAX)},
        {"3.40282356E38", Status::kOk, static_cast<double>(FLT_MAX)},
        {"3.4028236E38", Status::kOverflow, 0},
        {"1" + hundred_zeros, Status::kOverflow, 0},
        {"1" + hundred_zeros + "E-100", Status::kOk, 1},
        {"0." + hundred_zeros + "1E101", Status::kOk, 1},
        {"0." + std::string(100000, '0') + "1E100001", Status::kOk, 1},
        {std::string(100000, '1') + "E-99999", Status::kOk, static_cast<double>(1.111111111F)},
        {"1.4E-45", Status::kOk, static_cast<double>(FLT_TRUE_MIN)},
        {"1E-46", Status::kOk, 0},
        // 2^24 + 1 lies halfway between two floats: the even one, unless
        // anything at all follows.
        {"16777217", Status::kOk, 16777216},
        {"16777217.000000000000000000000000000001", Status::kOk, 16777218},
        {"-16777217.000000000000000000000000000001", Status::kOk, -16777218},
    };
    check_parse(NumberKind::kSingle, cases);
}

// Halves round to the even neighbour, and the range is checked after rounding. So 32767.5 becomes
// 32768 and overflows, while -32768.5 becomes -32768 and still fits; -32768.51 rounds to -32769
// and does not.
TEST(ParseNumber, Integer16Table) {
    // With one digit added this makes a line of 255 characters, the longest the editor can hand
    // over.
    const std::string zeros(254, '0');
    // Rounding has to look at the digits as typed. 2.50000000000000000001 gives 3, but passing
    // through a double first would turn it into 2.5 and then into 2. The exponent also counts
    // before rounding: 99999.9E-1 is 9999.99, which gives 10000.
    const std::vector<ParseCase> cases = {
        {"", Status::kOk, 0},
        {"7", Status::kOk, 7},
        {"-7", Status::kOk, -7},
        {"12 345", Status::kOk, 12345},
        {"1D2", Status::kOk, 100},
        {"3.2767E4", Status::kOk, 32767},
        {"1000000E-2", Status::kOk, 10000},
        {"99999.9E-1", Status::kOk, 10000},
        {"2.5", Status::kOk, 2},
        {"3.5", Status::kOk, 4},
        {"-2.5", Status::kOk, -2},
        {"-3.5", Status::kOk, -4},
        {"0.5", Status::kOk, 0},
        {"-0.5", Status::kOk, 0},
        {"1.5", Status::kOk, 2},
        {"5E-1", Status::kOk, 0},
        {"15E-1", Status::kOk, 2},
        {"0.49", Status::kOk, 0},
        {"0.51", Status::kOk, 1},
        {"2.50000000000000000001", Status::kOk, 3},
        {"2.49999999999999999999", Status::kOk, 2},
        {"32767", Status::kOk, 32767},
        {"32767.49", Status::kOk, 32767},
        {"32767.5", Status::kOverflow, 0},
        {"32768", Status::kOverflow, 0},
        {"40000", Status::kOverflow, 0},
        {"100000", Status::kOverflow, 0},
        {"-32768", Status::kOk, -32768},
        {"-32768.5", Status::kOk, -32768},
        {"-32768.51", Status::kOverflow, 0},
        {"-32769", Status::kOverflow, 0},
        {zeros + "7", Status::kOk, 7},
        {std::string(100000, '0') + "2.5" + std::string(100000, '0'), Status::kOk, 2},
        {"0." + zeros + "7", Status::kOk, 0},
        {"0E99999", Status::kOk, 0},
        {"1E99999", Status::kOverflow, 0},
        {"1E-999999999", Status::kOk, 0},
        {"1E99999999999999999999999999999", Status::kOverflow, 0},
    };
    check_parse(NumberKind::kInteger16, cases);
}

// At least one digit must come before the exponent, with at most one sign in front and one point.
// Skipping blanks does not rescue a bad line: "1 . 2 . 3" still has two points. A tab is not
// skipped as a blank is.
TEST(ParseNumber, AnythingButOneNumberIsRefusedForBothKinds) {
    const char* const lines[] = {
        ".",         "-",   "+",    "- .", "E5",    ".E5",   "1,5",    "1.2.3",
        "1 . 2 . 3", "abc", "5a",   "a5",  "1E5E5", "1E2.5", "1E-+2",  "--5",
        "+-5",       "5-",  "1 2a", "$5",  "1e5 x", "5 6-",  "1E 2 x", "\t5",
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        EXPECT_EQ(parse_number(line, NumberKind::kSingle).status, Status::kRedo);
        EXPECT_EQ(parse_number(line, NumberKind::kInteger16).status, Status::kRedo);
    }
}

// ---------------------------------------------------------------- line editor

std::string ext(unsigned char code) { return key::extended(code); }

// Each key must leave the editor in kEditing, so Enter and Ctrl+C are passed to handle directly by
// the tests. A failed ASSERT_EQ returns from this helper only; the calling test goes on.
void feed(LineEditor& editor, const std::vector<std::string>& keys) {
    for (const std::string& k : keys) {
        ASSERT_EQ(editor.handle(k), LineEditor::Outcome::kEditing) << "key " << k;
    }
}

// Sends one key per character, as handle takes a single key and ignores a string like "ab".
void type(LineEditor& editor, std::string_view text) {
    for (char c : text) ASSERT_EQ(editor.handle(std::string(1, c)), LineEditor::Outcome::kEditing);
}

TEST(LineEditor, TypingEchoesAtTheCursorInTheColoursInEffect) {
    Screen screen;
    screen.set_color(5, 1);
    screen.move_cursor(6, 10);
    LineEditor editor(screen);
    // A new Screen has its cursor hidden, so it is the editor's constructor that shows it, before
    // any key arrives.
    EXPECT_TRUE(screen.cursor_visible());
    type(editor, "12");
    EXPECT_EQ(editor.text(), "12");
    EXPECT_EQ(screen.cell(6, 10), (Cell{'1', 5, 1, false}));
    EXPECT_EQ(screen.cell(6, 11), (Cell{'2', 5, 1, false}));
    // The cell under the cursor keeps the default colours, 7 on 0: the editor has painted only the
    // cells it typed into.
    EXPECT_EQ(screen.cell(6, 12), (Cell{' ', 7, 0, false}));
    EXPECT_EQ(screen.cursor_row(), 6);
    EXPECT_EQ(screen.cursor_col(), 12);
    EXPECT_TRUE(screen.cursor_visible());
}

TEST(LineEditor, EditingKeysTable) {
    const std::string bs = key::plain(key::kBackspace);
    const std::string esc = key::plain(key::kEscape);
    const std::string left = ext(key::kLeft), right = ext(key::kRight);
    const std::string home = ext(key::kHome), end = ext(key::kEnd);
    const std::string ins = ext(key::kInsert), del = ext(key::kDelete);
    struct Case {
        const char* name;
        // Insert mode is on at the start of each case, as the editor is built anew.
        std::vector<std::string> keys;  // after "abc" is typed
        std::string text;
        std::size_t position;
    };
    // In the overwrite case, Home and Right put the cursor on b, X and Y replace b and c, and Z
    // and W then have nothing to replace and lengthen the text to "aXYZW".
    const Case cases[] = {
        {"plain", {}, "abc", 3},
        {"insert after left", {left, left, "X"}, "aXbc", 2},
        {"backspace at end", {bs}, "ab", 2},
        {"backspace in middle", {left, bs}, "ac", 1},
        {"backspace at start does nothing", {home, bs}, "abc", 0},
        {"delete at start", {home, del}, "bc", 0},
        {"delete at end does nothing", {end, del}, "abc", 3},
        {"left stops at 0", {left, left, left, left, left, "X"}, "Xabc", 1},
        {"right stops at the end", {home, right, right, right, right, "X"}, "abcX", 4},
        {"end after home", {home, end, "X"}, "abcX", 4},
        {"overwrite, then append", {home, right, ins, "X", "Y", "Z", "W"}, "aXYZW", 5},
        {"insert toggles back", {ins, ins, home, "X"}, "Xabc", 1},
        {"escape erases", {esc}, "", 0},
        {"escape then type", {left, esc, "d"}, "d", 1},
        {"ignored keys",
         {std::string(1, '\x01'), std::string(1, '\t'), std::string(1, '\x7f'),
          std::string(1, key::kCtrlZ), std::string(1, '\0'), "", "ab", ext(key::kF1), ext(key::kUp),
          ext(key::kDown), ext(key::kPageUp), ext(key::kF12)},
         "abc",
         3},
        {"characters above 127 are typed",
         {std::string(1, '\xdb'), std::string(1, '\x80')},
         "abc\xdb\x80",
         5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Screen screen;
        screen.move_cursor(3, 80);
        // A marker in column 80 that must survive every edit. It would move or vanish if the
        // editor shifted or blanked the rest of the row instead of just its own text.
        screen.write("|");
        screen.move_cursor(3, 1);
        screen.write("> ");
        LineEditor editor(screen);
        type(editor, "abc");
        feed(editor, c.keys);
        EXPECT_EQ(editor.text(), c.text);
        EXPECT_EQ(editor.position(), c.position);
        std::string want = "> " + c.text;
        // Padding to column 79 demands blanks wherever a character was removed, so a leftover from
        // a longer text fails the comparison.
        want.resize(79, ' ');
        EXPECT_EQ(screen.row_text(3), want + "|");
        EXPECT_EQ(trimmed(screen, 4), "");
        EXPECT_EQ(screen.cursor_row(), 3);
        // The prompt fills columns 1 and 2, so position 0 is column 3.
        EXPECT_EQ(screen.cursor_col(), 3 + static_cast<int>(c.position));
        EXPECT_TRUE(screen.cursor_visible());
    }
}

TEST(LineEditor, InsertKeyTogglesOverwriteMode) {
    Screen screen;
    LineEditor editor(screen);
    EXPECT_FALSE(editor.overwriting());
    feed(editor, {ext(key::kInsert)});
    EXPECT_TRUE(editor.overwriting());
    feed(editor, {ext(key::kInsert)});
    EXPECT_FALSE(editor.overwriting());
}

// From row 2, column 1, the 255 characters fill rows 2 to 4 and 15 cells of row 5, which leaves
// the cursor in column 16. The 45 keys beyond the limit are dropped, and the editor still answers
// kEditing to them.
TEST(LineEditor, StopsAt255Characters) {
    Screen screen;
    screen.move_cursor(2, 1);
    LineEditor editor(screen);
    type(editor, std::string(300, '9'));
    ASSERT_EQ(editor.text(), std::string(255, '9'));
    EXPECT_EQ(screen.row_text(5).substr(0, 16), std::string(15, '9') + " ");
    EXPECT_EQ(screen.cursor_row(), 5);
    EXPECT_EQ(screen.cursor_col(), 16);
    // Inserting is refused when full; overwriting keeps the length and is not.
    feed(editor, {ext(key::kHome), "1"});
    EXPECT_EQ(editor.text(), std::string(255, '9'));
    // The refused key must not have moved the cursor from the start, or this 1 would land on a
    // later character.
    feed(editor, {ext(key::kInsert), "1"});
    EXPECT_EQ(editor.text(), "1" + std::string(254, '9'));
    EXPECT_EQ(screen.cell(2, 1).ch, '1');
    // Overwriting at the end would make the text longer, so the limit holds there too.
    feed(editor, {ext(key::kEnd), "1"});
    EXPECT_EQ(editor.text().size(), 255U);
}

// From column 75 a row has room for 6 characters, so "abcdef" stays on row 5 and "ghij" goes to
// row 6.
TEST(LineEditor, WrapsPastColumn80AndBlanksWhatIsRemoved) {
    Screen screen;
    screen.move_cursor(5, 75);
    LineEditor editor(screen);
    type(editor, "abcdefghij");
    EXPECT_EQ(screen.row_text(5).substr(74), "abcdef");
    EXPECT_EQ(trimmed(screen, 6), "ghij");
    EXPECT_EQ(screen.cursor_row(), 6);
    EXPECT_EQ(screen.cursor_col(), 5);

    // Insert at the start: everything moves one cell on, across the row end.
    feed(editor, {ext(key::kHome), "X"});
    EXPECT_EQ(screen.row_text(5).substr(74), "Xabcde");
    EXPECT_EQ(trimmed(screen, 6), "fghij");
    EXPECT_EQ(screen.cursor_row(), 5);
    EXPECT_EQ(screen.cursor_col(), 76);

    const std::string del = ext(key::kDelete);
    // Six deletions from "Xabcdefghij" leave five characters in columns 75 to 79. Both column 80
    // and the whole part on row 6 must be blanked.
    feed(editor, {ext(key::kHome), del, del, del, del, del, del});  // "fghij": row 5 only
    EXPECT_EQ(screen.row_text(5).substr(74), "fghij ");
    EXPECT_EQ(trimmed(screen, 6), "");
    feed(editor, {ext(key::kEnd)});
    EXPECT_EQ(screen.cursor_row(), 5);
    EXPECT_EQ(screen.cursor_col(), 80);
}

// Wrapping from row 24 scrolls rows 1 to 24 up by one, so the field's start moves from row 24 to
// row 23. The editor has to follow that, or Home and redrawing would use the wrong row. Row 25
// takes no part in the scroll.
TEST(LineEditor, ScrollsFromRow24AndTheFieldMovesUp) {
    Screen screen;
    for (int row = 1; row <= 25; ++row) {
        screen.move_cursor(row, 1);
        screen.write("r" + std::to_string(row));
    }
    screen.move_cursor(24, 70);
    LineEditor editor(screen);
    type(editor, "0123456789ABCDEFGHIJ");
    EXPECT_EQ(trimmed(screen, 1), "r2");
    EXPECT_EQ(trimmed(screen, 22), "r23");
    // Columns 70 to 80 hold 11 characters, and the other 9 go to row 24.
    EXPECT_EQ(screen.row_text(23).substr(69), "0123456789A");
    EXPECT_EQ(trimmed(screen, 24), "BCDEFGHIJ");
    EXPECT_EQ(trimmed(screen, 25), "r25");
    EXPECT_EQ(screen.cursor_row(), 24);
    EXPECT_EQ(screen.cursor_col(), 10);

    feed(editor, {ext(key::kHome), "Q"});
    EXPECT_EQ(screen.row_text(23).substr(69), "Q0123456789");
    EXPECT_EQ(trimmed(screen, 24), "ABCDEFGHIJ");
    EXPECT_EQ(screen.cursor_row(), 23);
    EXPECT_EQ(screen.cursor_col(), 71);

    // Erased and typed again within the rows it has: no second scroll.
    feed(editor, {key::plain(key::kEscape)});
    // The label was on row 24 before the scroll and moved up together with the field; Escape
    // clears the typed text beside it and nothing more.
    EXPECT_EQ(trimmed(screen, 23), "r24");
    EXPECT_EQ(trimmed(screen, 24), "");
    EXPECT_EQ(screen.cursor_row(), 23);
    EXPECT_EQ(screen.cursor_col(), 70);
    // 11 of the 15 fit on row 23 and 4 go to row 24. Row 1 still showing r2 proves that nothing
    // scrolled again.
    type(editor, std::string(15, 'z'));
    EXPECT_EQ(trimmed(screen, 1), "r2");
    EXPECT_EQ(trimmed(screen, 24), "zzzz");
}

// Text that runs off row 25 continues on row 24, after a scroll that pushes "top" off row 1. The
// second row of the field thus lies above its first, and an insert at the start must carry b from
// row 25 up to row 24.
TEST(LineEditor, FromRow25TheTextGoesOnAtRow24AsPrintingDoes) {
    Screen screen;
    screen.move_cursor(1, 1);
    screen.write("top");
    screen.move_cursor(25, 79);
    LineEditor editor(screen);
    type(editor, "abc");
    EXPECT_EQ(trimmed(screen, 1), "");
    EXPECT_EQ(screen.row_text(25).substr(78), "ab");
    EXPECT_EQ(trimmed(screen, 24), "c");
    feed(editor, {ext(key::kHome), "X"});
    EXPECT_EQ(screen.row_text(25).substr(78), "Xa");
    EXPECT_EQ(trimmed(screen, 24), "bc");
    EXPECT_EQ(screen.cursor_row(), 25);
    EXPECT_EQ(screen.cursor_col(), 80);
}

// Ten characters from column 71 leave the cursor in column 81, which has no cell. The field's
// start must become row 5, column 1, as Home shows.
TEST(LineEditor, StartsOnTheNextRowWhenTheCursorIsPastColumn80) {
    Screen screen;
    screen.move_cursor(4, 71);
    screen.write("0123456789");
    ASSERT_EQ(screen.cursor_col(), 81);
    LineEditor editor(screen);
    type(editor, "ab");
    EXPECT_EQ(screen.row_text(4).substr(70), "0123456789");
    EXPECT_EQ(trimmed(screen, 5), "ab");
    feed(editor, {ext(key::kHome)});
    EXPECT_EQ(screen.cursor_row(), 5);
    EXPECT_EQ(screen.cursor_col(), 1);
}

TEST(LineEditor, EnterAndCtrlCEndWithTheCursorAfterTheTextAndHidden) {
    const struct {
        char key;
        LineEditor::Outcome outcome;
    } ends[] = {{key::kEnter, LineEditor::Outcome::kDone},
                {key::kCtrlC, LineEditor::Outcome::kBreak}};
    for (const auto& e : ends) {
        Screen screen;
        screen.move_cursor(7, 3);
        LineEditor editor(screen);
        type(editor, "4.5");
        // Moving to the start first shows that the ending key itself takes the cursor to the end
        // of the text: column 3 plus 3 characters is 6.
        feed(editor, {ext(key::kHome)});
        EXPECT_EQ(editor.handle(key::plain(e.key)), e.outcome);
        EXPECT_EQ(editor.text(), "4.5");
        EXPECT_EQ(screen.cursor_row(), 7);
        EXPECT_EQ(screen.cursor_col(), 6);
        EXPECT_FALSE(screen.cursor_visible());
    }
}

// The cursor must rest in column 81 of the same row, not at the start of the next one. Otherwise
// the line end that follows would move down a second time and leave an empty row.
TEST(LineEditor, TextEndingInColumn80LeavesTheCursorPastTheRowEnd) {
    struct Case {
        const char* name;
        // 81 means that a prompt has just filled column 80; the loop gets there by writing ">" in
        // that column, not by moving the cursor.
        int start_col;
        std::string typed;
        std::vector<std::string> keys;
    };
    const Case cases[] = {
        {"typed to column 80", 75, "abcdef", {}},
        {"shortened back to column 80", 75, "abcdefg", {key::plain(key::kBackspace)}},
        {"empty, prompt ending in column 80", 81, "", {}},
        {"erased, prompt ending in column 80", 81, "ab", {key::plain(key::kEscape)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Screen screen;
        screen.move_cursor(5, c.start_col == 81 ? 80 : c.start_col);
        if (c.start_col == 81) screen.write(">");
        LineEditor editor(screen);
        type(editor, c.typed);
        feed(editor, c.keys);
        ASSERT_EQ(editor.handle(key::plain(key::kEnter)), LineEditor::Outcome::kDone);
        EXPECT_EQ(screen.cursor_row(), 5);
        EXPECT_EQ(screen.cursor_col(), 81);
        if (c.start_col == 81) {
            EXPECT_EQ(screen.cell(5, 80).ch, '>');
        }
        screen.line_end();
        EXPECT_EQ(screen.cursor_row(), 6);
    }
}

// ---------------------------------------------------------------- console_read_number

const char* const kHeight = "                              height = ";
const char* const kBombs = "                         number of bombs = ";

// The backend is declared before the console, so it exists when the console is built on it and is
// destroyed after it.
struct ReadNumberTest : ::testing::Test {
    VirtualBackend backend;
    Console console{backend};

    void SetUp() override {
        console.console_set_color(5, 0);
        console.console_move_cursor(6, 1);
    }
    // Only queues the keys; they are taken when the test calls console_read_number.
    void line(std::string_view text) {
        backend.type_text(text);
        backend.type(key::plain(key::kEnter));
    }
    const Screen& screen() const { return console.screen(); }
};

TEST_F(ReadNumberTest, ReturnsTheNumberTypedAfterThePrompt) {
    line("12.5");
    EXPECT_EQ(console.console_read_number(kHeight, NumberKind::kSingle), 12.5);
    EXPECT_EQ(trimmed(screen(), 6), std::string(kHeight) + "12.5");
    EXPECT_EQ(screen().cell(6, 31), (Cell{'h', 5, 0, false}));
    EXPECT_EQ(screen().cell(6, 40), (Cell{'1', 5, 0, false}));
    EXPECT_EQ(screen().cursor_row(), 7);
    EXPECT_EQ(screen().cursor_col(), 1);
    EXPECT_FALSE(screen().cursor_visible());
    // The read took the Enter key as well, so nothing is left for a later read.
    EXPECT_EQ(backend.keys_left(), 0U);
}

TEST_F(ReadNumberTest, PromptIsShownUnchangedWithTheCursorVisibleWhileTyping) {
    // No key at all: the wait for the first one shows the screen, then fails.
    EXPECT_THROW(console.console_read_number(kHeight, NumberKind::kSingle),
                 VirtualBackend::ScriptExhausted);
    // The first comparison keeps the blank at the end of the 39-character prompt, and the trimmed
    // one shows that nothing follows it.
    EXPECT_EQ(backend.shown().row_text(6).substr(0, 39), kHeight);
    EXPECT_EQ(trimmed(backend.shown(), 6), "                              height =");
    EXPECT_EQ(backend.shown().cursor_row(), 6);
    EXPECT_EQ(backend.shown().cursor_col(), 40);
    EXPECT_TRUE(backend.shown().cursor_visible());
}

TEST_F(ReadNumberTest, EmptyLineGivesZero) {
    line("");
    EXPECT_EQ(console.console_read_number(kHeight, NumberKind::kSingle), 0);
    EXPECT_EQ(screen().cursor_row(), 7);
}

// Left and Backspace turn "19" into "9" with the cursor before it, so 2 is inserted in front.
// Enter then takes the whole line, not just the part up to the cursor.
TEST_F(ReadNumberTest, TheEditedLineIsWhatCounts) {
    backend.type_text("19");
    backend.type(key::extended(key::kLeft));
    backend.type(key::plain(key::kBackspace));
    line("2");
    EXPECT_EQ(console.console_read_number(kBombs, NumberKind::kInteger16), 29);
    EXPECT_EQ(trimmed(screen(), 6), std::string(kBombs) + "29");
}

// A refused line does not end the call: it keeps asking until a line parses, and the refused text
// stays on the screen above.
TEST_F(ReadNumberTest, RefusedLineGivesEmptyRowRedoFromStartAndThePromptAgain) {
    line("1x");
    line("7");
    EXPECT_EQ(console.console_read_number(kHeight, NumberKind::kSingle), 7);
    EXPECT_EQ(trimmed(screen(), 6), std::string(kHeight) + "1x");
    EXPECT_EQ(trimmed(screen(), 7), "");
    EXPECT_EQ(trimmed(screen(), 8), "Redo from start");
    EXPECT_EQ(trimmed(screen(), 9), std::string(kHeight) + "7");
    EXPECT_EQ(trimmed(screen(), 10), "");
    EXPECT_EQ(screen().cell(8, 1), (Cell{'R', 5, 0, false}));
    EXPECT_EQ(screen().cursor_row(), 10);
    EXPECT_EQ(screen().cursor_col(), 1);
}

TEST_F(ReadNumberTest, OutOfRangeGivesOverflowBeforeRedoFromStart) {
    line("40000");
    line("3.5");
    // The result is rounded to 4, but the row keeps 3.5 as it was typed.
    EXPECT_EQ(console.console_read_number(kBombs, NumberKind::kInteger16), 4);
    EXPECT_EQ(trimmed(screen(), 6), std::string(kBombs) + "40000");
    EXPECT_EQ(trimmed(screen(), 7), "");
    EXPECT_EQ(trimmed(screen(), 8), "Overflow");
    EXPECT_EQ(trimmed(screen(), 9), "Redo from start");
    EXPECT_EQ(trimmed(screen(), 10), std::string(kBombs) + "3.5");
    EXPECT_EQ(screen().cursor_row(), 11);
}

// The two lines and the messages need four line ends, each of which scrolls from row 24, so the
// first prompt ends up on row 20.
TEST_F(ReadNumberTest, RefusalOnRow24ScrollsTheSameLayoutUp) {
    console.console_move_cursor(24, 1);
    line("x");
    line("5");
    EXPECT_EQ(console.console_read_number(kHeight, NumberKind::kSingle), 5);
    EXPECT_EQ(trimmed(screen(), 20), std::string(kHeight) + "x");
    EXPECT_EQ(trimmed(screen(), 21), "");
    EXPECT_EQ(trimmed(screen(), 22), "Redo from start");
    EXPECT_EQ(trimmed(screen(), 23), std::string(kHeight) + "5");
    EXPECT_EQ(trimmed(screen(), 24), "");
    EXPECT_EQ(trimmed(screen(), 25), "");
    EXPECT_EQ(screen().cursor_row(), 24);
}

// Break is reported directly below the typed text, and ProgramExit is thrown only once another key
// has come. The clock standing at 700 ms shows that the call waited for the x.
TEST_F(ReadNumberTest, CtrlCBreaksAndEndsTheProgramAfterAKey) {
    backend.type_text("12");
    backend.type(key::plain(key::kCtrlC));
    backend.type("x", Millis{700});
    EXPECT_THROW(console.console_read_number(kHeight, NumberKind::kSingle), ProgramExit);
    EXPECT_EQ(backend.now(), Millis{700});
    const Screen& shown = backend.shown();
    EXPECT_EQ(trimmed(shown, 6), std::string(kHeight) + "12");
    EXPECT_EQ(trimmed(shown, 7), "*Break*");
    EXPECT_EQ(trimmed(shown, 8), "Hit any key to return to system");
    EXPECT_EQ(trimmed(shown, 9), "");
    EXPECT_FALSE(shown.cursor_visible());
}

// The Ctrl+C that broke the entry does not also count as the key to leave with. With no further
// key in the script, the wait ends in ScriptExhausted instead of ProgramExit.
TEST_F(ReadNumberTest, AfterCtrlCOnlyANewKeyPressEnds) {
    backend.type(key::plain(key::kCtrlC));
    EXPECT_THROW(console.console_read_number(kHeight, NumberKind::kSingle),
                 VirtualBackend::ScriptExhausted);
    EXPECT_EQ(trimmed(backend.shown(), 7), "*Break*");
    EXPECT_EQ(trimmed(backend.shown(), 8), "Hit any key to return to system");
}

}  // namespace
}  // namespace qolt
