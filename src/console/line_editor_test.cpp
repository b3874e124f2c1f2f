/*
 * Checks LineEditor directly on a Screen, without a console or a clock. A test places the text
 * cursor, builds an editor there, feeds it keys one by one, and compares the editor's text and
 * position with the cells and cursor on the screen. The two must agree after each edit, also where
 * the text wraps past column 80, scrolls the screen or shrinks again. Rows and columns count from
 * 1, while the editor's position counts from 0. A cursor column of 81 means that column 80 has
 * been written and the move to the next row is still to come.
 */
#include "console/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qolt {
namespace {

std::string trimmed(const Screen& screen, int row) {
    std::string text = screen.row_text(row);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::string ext(unsigned char code) { return key::extended(code); }

// Feeds keys that must leave the line open, so Enter and Ctrl+C cannot go through here. A failed
// ASSERT returns from this helper only; the test that called it goes on.
void feed(LineEditor& editor, const std::vector<std::string>& keys) {
    for (const std::string& k : keys) {
        ASSERT_EQ(editor.handle(k), LineEditor::Outcome::EDITING) << "key " << k;
    }
}

void type(LineEditor& editor, std::string_view text) {
    // Each character is a key of its own: the editor ignores a longer plain string such as "ab",
    // as the table of ignored keys shows.
    for (char c : text) ASSERT_EQ(editor.handle(std::string(1, c)), LineEditor::Outcome::EDITING);
}

TEST(LineEditor, TypingEchoesAtTheCursorInTheColoursInEffect) {
    Screen screen;
    screen.set_color(5, 1);
    screen.move_cursor(6, 10);
    LineEditor editor(screen);
    EXPECT_TRUE(screen.cursor_visible());
    type(editor, "12");
    EXPECT_EQ(editor.text(), "12");
    EXPECT_EQ(screen.cell(6, 10), (Cell{'1', 5, 1, false}));
    EXPECT_EQ(screen.cell(6, 11), (Cell{'2', 5, 1, false}));
    // The cell under the cursor keeps the default colours: the echo paints the cells it types and
    // no others.
    EXPECT_EQ(screen.cell(6, 12), (Cell{' ', 7, 0, false}));
    EXPECT_EQ(screen.cursor_row(), 6);
    EXPECT_EQ(screen.cursor_col(), 12);
    EXPECT_TRUE(screen.cursor_visible());
}

TEST(LineEditor, EditingKeysTable) {
    const std::string bs = key::plain(key::BACKSPACE);
    const std::string esc = key::plain(key::ESCAPE);
    const std::string left = ext(key::LEFT), right = ext(key::RIGHT);
    const std::string home = ext(key::HOME), end = ext(key::END);
    const std::string ins = ext(key::INSERT), del = ext(key::DELETE_KEY);
    struct Case {
        const char* name;
        std::vector<std::string> keys;  // after "abc" is typed
        std::string text;
        std::size_t position;
    };
    // Each case starts from "abc" with the position at 3. In the overwrite case, Home and Right
    // give position 1; X and Y replace "b" and "c", then Z and W find nothing to replace and are
    // appended, giving "aXYZW" and position 5.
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
        // The PC keyboard gives Ctrl+Left and Ctrl+Right codes of their own (115, 116),
        // which edit nothing.
        {"Ctrl+Left is no Left", {ext(115), "X"}, "abcX", 4},
        {"Ctrl+Right is no Right", {home, ext(116), "X"}, "Xabc", 1},
        {"Ctrl+Home, Ctrl+End and Ctrl+Delete",
         {left, ext(119), ext(117), ext(147), "X"},
         "abXc",
         3},
        {"ignored keys",
         {std::string(1, '\x01'), std::string(1, '\t'), std::string(1, '\x7f'),
          std::string(1, key::CTRL_Z), std::string(1, '\0'), "", "ab", ext(key::F1), ext(key::UP),
          ext(key::DOWN), ext(key::PAGE_UP), ext(key::F12)},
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
        // The bar in column 80 and the "> " before the text are guards: an edit that blanks or
        // draws outside the text's own cells would damage them.
        screen.move_cursor(3, 80);
        screen.write("|");
        screen.move_cursor(3, 1);
        screen.write("> ");
        LineEditor editor(screen);
        type(editor, "abc");
        feed(editor, c.keys);
        EXPECT_EQ(editor.text(), c.text);
        EXPECT_EQ(editor.position(), c.position);
        std::string want = "> " + c.text;
        // The text is padded to 79 cells, so the comparison also finds characters left over from a
        // longer text, up to the bar.
        want.resize(79, ' ');
        EXPECT_EQ(screen.row_text(3), want + "|");
        EXPECT_EQ(trimmed(screen, 4), "");
        EXPECT_EQ(screen.cursor_row(), 3);
        // The text starts in column 3, after "> ", so position 0 is column 3 and position 5 is
        // column 8.
        EXPECT_EQ(screen.cursor_col(), 3 + static_cast<int>(c.position));
        EXPECT_TRUE(screen.cursor_visible());
    }
}

TEST(LineEditor, InsertKeyTogglesOverwriteMode) {
    Screen screen;
    LineEditor editor(screen);
    // A new editor inserts; overwriting has to be turned on.
    EXPECT_FALSE(editor.overwriting());
    feed(editor, {ext(key::INSERT)});
    EXPECT_TRUE(editor.overwriting());
    feed(editor, {ext(key::INSERT)});
    EXPECT_FALSE(editor.overwriting());
}

TEST(LineEditor, StopsAt255Characters) {
    Screen screen;
    screen.move_cursor(2, 1);
    LineEditor editor(screen);
    // The last 45 characters are refused without ending the line: handle still answers EDITING for
    // them, which type() insists on.
    type(editor, std::string(300, '9'));
    ASSERT_EQ(editor.text(), std::string(255, '9'));
    // 255 is 3 × 80 + 15: rows 2 to 4 are full and row 5 holds 15 characters, with the cursor
    // after them in column 16.
    EXPECT_EQ(screen.row_text(5).substr(0, 16), std::string(15, '9') + " ");
    EXPECT_EQ(screen.cursor_row(), 5);
    EXPECT_EQ(screen.cursor_col(), 16);
    // Inserting is refused when full; overwriting keeps the length and is not.
    feed(editor, {ext(key::HOME), "1"});
    EXPECT_EQ(editor.text(), std::string(255, '9'));
    feed(editor, {ext(key::INSERT), "1"});
    EXPECT_EQ(editor.text(), "1" + std::string(254, '9'));
    EXPECT_EQ(screen.cell(2, 1).ch, '1');
    // At the end there is no character to replace, so even in overwrite mode this key would
    // lengthen the text, and it is refused.
    feed(editor, {ext(key::END), "1"});
    EXPECT_EQ(editor.text().size(), 255U);
}

TEST(LineEditor, WrapsPastColumn80AndBlanksWhatIsRemoved) {
    Screen screen;
    screen.move_cursor(5, 75);
    LineEditor editor(screen);
    type(editor, "abcdefghij");
    // Columns 75 to 80 hold six characters; the other four go on in column 1 of row 6.
    EXPECT_EQ(screen.row_text(5).substr(74), "abcdef");
    EXPECT_EQ(trimmed(screen, 6), "ghij");
    EXPECT_EQ(screen.cursor_row(), 6);
    EXPECT_EQ(screen.cursor_col(), 5);

    // Insert at the start: everything moves one cell on, across the row end.
    feed(editor, {ext(key::HOME), "X"});
    EXPECT_EQ(screen.row_text(5).substr(74), "Xabcde");
    EXPECT_EQ(trimmed(screen, 6), "fghij");
    EXPECT_EQ(screen.cursor_row(), 5);
    EXPECT_EQ(screen.cursor_col(), 76);

    const std::string del = ext(key::DELETE_KEY);
    // Six deletions take "Xabcde" and leave five characters in columns 75 to 79. Column 80 and the
    // whole of row 6 held text before and must be blanked.
    feed(editor, {ext(key::HOME), del, del, del, del, del, del});  // "fghij": row 5 only
    EXPECT_EQ(screen.row_text(5).substr(74), "fghij ");
    EXPECT_EQ(trimmed(screen, 6), "");
    feed(editor, {ext(key::END)});
    EXPECT_EQ(screen.cursor_row(), 5);
    EXPECT_EQ(screen.cursor_col(), 80);
}

TEST(LineEditor, ScrollsFromRow24AndTheFieldMovesUp) {
    Screen screen;
    // Numbered rows show how far the screen scrolled: after one scroll row 1 reads "r2".
    for (int row = 1; row <= 25; ++row) {
        screen.move_cursor(row, 1);
        screen.write("r" + std::to_string(row));
    }
    screen.move_cursor(24, 70);
    LineEditor editor(screen);
    type(editor, "0123456789ABCDEFGHIJ");
    EXPECT_EQ(trimmed(screen, 1), "r2");
    EXPECT_EQ(trimmed(screen, 22), "r23");
    // Eleven of the 20 characters fit in columns 70 to 80. The twelfth needs a new row, which
    // scrolls rows 1 to 24 by one, so the text now starts on row 23. Row 25 stays where it is.
    EXPECT_EQ(screen.row_text(23).substr(69), "0123456789A");
    EXPECT_EQ(trimmed(screen, 24), "BCDEFGHIJ");
    EXPECT_EQ(trimmed(screen, 25), "r25");
    EXPECT_EQ(screen.cursor_row(), 24);
    EXPECT_EQ(screen.cursor_col(), 10);

    feed(editor, {ext(key::HOME), "Q"});
    // The insertion redraws from the field's new place on row 23, not from row 24 where the editor
    // was created.
    EXPECT_EQ(screen.row_text(23).substr(69), "Q0123456789");
    EXPECT_EQ(trimmed(screen, 24), "ABCDEFGHIJ");
    EXPECT_EQ(screen.cursor_row(), 23);
    EXPECT_EQ(screen.cursor_col(), 71);

    // Erased and typed again within the rows it has: no second scroll.
    feed(editor, {key::plain(key::ESCAPE)});
    // Escape blanks the text but not the "r24" that stood on the row before it.
    EXPECT_EQ(trimmed(screen, 23), "r24");
    EXPECT_EQ(trimmed(screen, 24), "");
    EXPECT_EQ(screen.cursor_row(), 23);
    EXPECT_EQ(screen.cursor_col(), 70);
    type(editor, std::string(15, 'z'));
    // 15 characters again need two rows, 11 and 4. The editor reuses the second row it already
    // gained, so row 1 still reads "r2".
    EXPECT_EQ(trimmed(screen, 1), "r2");
    EXPECT_EQ(trimmed(screen, 24), "zzzz");
}

TEST(LineEditor, FromRow25TheTextGoesOnAtRow24AsPrintingDoes) {
    Screen screen;
    screen.move_cursor(1, 1);
    screen.write("top");
    screen.move_cursor(25, 79);
    LineEditor editor(screen);
    type(editor, "abc");
    // Going on from row 25 scrolls rows 1 to 24, which pushes "top" off the screen, and leaves row
    // 25 in place.
    EXPECT_EQ(trimmed(screen, 1), "");
    EXPECT_EQ(screen.row_text(25).substr(78), "ab");
    EXPECT_EQ(trimmed(screen, 24), "c");
    feed(editor, {ext(key::HOME), "X"});
    EXPECT_EQ(screen.row_text(25).substr(78), "Xa");
    // The text's second row lies above its first, so a row cannot be worked out by counting down
    // from the start. An insertion must carry the "b" from the end of row 25 up to row 24.
    EXPECT_EQ(trimmed(screen, 24), "bc");
    EXPECT_EQ(screen.cursor_row(), 25);
    EXPECT_EQ(screen.cursor_col(), 80);
}

TEST(LineEditor, StartsOnTheNextRowWhenTheCursorIsPastColumn80) {
    Screen screen;
    screen.move_cursor(4, 71);
    screen.write("0123456789");
    // Ten characters from column 71 fill the row and leave the cursor pending at 81, which is the
    // precondition of this test.
    ASSERT_EQ(screen.cursor_col(), 81);
    LineEditor editor(screen);
    type(editor, "ab");
    EXPECT_EQ(screen.row_text(4).substr(70), "0123456789");
    EXPECT_EQ(trimmed(screen, 5), "ab");
    feed(editor, {ext(key::HOME)});
    // Home goes to where the text really starts, row 5, and not back to the end of the prompt on
    // row 4.
    EXPECT_EQ(screen.cursor_row(), 5);
    EXPECT_EQ(screen.cursor_col(), 1);
}

TEST(LineEditor, EnterAndCtrlCEndWithTheCursorAfterTheTextAndHidden) {
    const struct {
        char key;
        LineEditor::Outcome outcome;
    } ends[] = {{key::ENTER, LineEditor::Outcome::DONE}, {key::CTRL_C, LineEditor::Outcome::BREAK}};
    for (const auto& e : ends) {
        Screen screen;
        screen.move_cursor(7, 3);
        LineEditor editor(screen);
        type(editor, "4.5");
        // The cursor is moved to the start first, to show that the ending key itself puts it after
        // the text: column 3 + 3 = 6.
        feed(editor, {ext(key::HOME)});
        EXPECT_EQ(editor.handle(key::plain(e.key)), e.outcome);
        EXPECT_EQ(editor.text(), "4.5");
        EXPECT_EQ(screen.cursor_row(), 7);
        EXPECT_EQ(screen.cursor_col(), 6);
        EXPECT_FALSE(screen.cursor_visible());
    }
}

TEST(LineEditor, TextEndingInColumn80LeavesTheCursorPastTheRowEnd) {
    struct Case {
        const char* name;
        int start_col;
        std::string typed;
        std::vector<std::string> keys;
    };
    const Case cases[] = {
        {"typed to column 80", 75, "abcdef", {}},
        {"shortened back to column 80", 75, "abcdefg", {key::plain(key::BACKSPACE)}},
        {"empty, prompt ending in column 80", 81, "", {}},
        {"erased, prompt ending in column 80", 81, "ab", {key::plain(key::ESCAPE)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Screen screen;
        screen.move_cursor(5, c.start_col == 81 ? 80 : c.start_col);
        // A start column of 81 is reached by writing in column 80, as a prompt that fills its row
        // would do.
        if (c.start_col == 81) screen.write(">");
        LineEditor editor(screen);
        type(editor, c.typed);
        feed(editor, c.keys);
        ASSERT_EQ(editor.handle(key::plain(key::ENTER)), LineEditor::Outcome::DONE);
        EXPECT_EQ(screen.cursor_row(), 5);
        // In each case the text, or the prompt if the text is empty, ends in column 80. The cursor
        // must wait at 81 on row 5, also when a longer text had already reached row 6 and was
        // shortened.
        EXPECT_EQ(screen.cursor_col(), 81);
        if (c.start_col == 81) {
            EXPECT_EQ(screen.cell(5, 80).ch, '>');
        }
        screen.line_end();
        // The pending move and the line end together make one new row. Had the cursor already gone
        // to row 6, the line end would leave an empty row behind.
        EXPECT_EQ(screen.cursor_row(), 6);
    }
}

}  // namespace
}  // namespace qolt
