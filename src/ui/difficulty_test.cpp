/*
 * Drives the difficulty menu with scripted keys on a virtual backend and checks both what it
 * returns and what it leaves on the screen. Each test builds a fresh MenuRun, queues all its keys
 * before calling select_difficulty, and then looks at the returned variant, the cells, the text
 * cursor and the keys left over. Where a key should print nothing, the screen is compared with
 * that of a second, reference run. Custom boards are covered by a table of typed lines with the
 * board each must give.
 */
#include "ui/difficulty.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "testing/virtual_backend.h"
#include "text/palette.h"

namespace qolt {
namespace {

// The menu keeps its prompts to itself, so they are spelled out again here; a change to one must
// be made in both places.
constexpr std::string_view HEIGHT_PROMPT = "                              height = ";
constexpr std::string_view WIDTH_PROMPT = "                              width = ";
constexpr std::string_view BOMBS_PROMPT = "                         number of bombs = ";

// Fills the text with blanks to the full screen width, since row_text gives whole rows and the
// comparison must also prove the rest of the row empty.
std::string padded(std::string_view text) {
    std::string row(text);
    row.resize(static_cast<std::size_t>(Screen::COLS), ' ');
    return row;
}

::testing::AssertionResult same_screen(const Screen& actual, const Screen& expected) {
    // Stops at the first difference and names it: cells first, then the text cursor, then the
    // colours that the next output would use.
    for (int row = 1; row <= Screen::ROWS; ++row) {
        for (int col = 1; col <= Screen::COLS; ++col) {
            if (!(actual.cell(row, col) == expected.cell(row, col))) {
                return ::testing::AssertionFailure()
                       << "cell at row " << row << ", column " << col << " differs";
            }
        }
    }
    if (actual.cursor_row() != expected.cursor_row() ||
        actual.cursor_col() != expected.cursor_col() ||
        actual.cursor_visible() != expected.cursor_visible()) {
        return ::testing::AssertionFailure() << "the text cursor differs";
    }
    if (actual.foreground() != expected.foreground() ||
        actual.background() != expected.background() || actual.blinking() != expected.blinking()) {
        return ::testing::AssertionFailure() << "the colours in effect differ";
    }
    return ::testing::AssertionSuccess();
}

// The menu as the game flow enters it: bright white on black on a cleared screen.
struct MenuRun {
    // select_difficulty clears the screen again, so the colours set here are the ones its blank
    // cells and its heading end up in.
    explicit MenuRun(int fg = 15, int bg = 0) {
        console.set_color(fg, bg);
        console.clear();
    }

    VirtualBackend backend;
    Console console{backend};
    DifficultyMenu menu{console};
};

using Board = BoardSpec;

void expect_board(const MenuChoice& choice, const Board& board) {
    const BoardSpec* chosen = std::get_if<BoardSpec>(&choice);
    // A failed ASSERT leaves only this helper, before the null pointer is used; the calling test
    // goes on.
    ASSERT_NE(chosen, nullptr) << "the menu ended the run";
    EXPECT_EQ(chosen->width, board.width);
    EXPECT_EQ(chosen->height, board.height);
    EXPECT_EQ(chosen->bomb_count, board.bomb_count);
}

void expect_ending(const MenuChoice& choice, Ending ending) {
    const Ending* end = std::get_if<Ending>(&choice);
    ASSERT_NE(end, nullptr) << "the menu gave a board";
    EXPECT_EQ(*end, ending);
}

TEST(DifficultyMenu, EscapeEndsTheProgramWithTheMenuShown) {
    MenuRun run;
    run.backend.type(key::plain(key::ESCAPE));
    expect_ending(run.menu.select_difficulty(), Ending::LEFT);

    struct Row {
        std::string_view text;
        int fg;
    };
    const std::array<Row, 5> rows{{
        {"                       Select your difficulty level", 15},
        {"                           1: Newbie: 10x10", 2},
        {"                          2: Advancer: 15x15", 3},
        {"                        3: Professional: 20x20", 4},
        {"                              4: Custom", 5},
    }};
    // What the backend was last shown must match what the console holds, so no output may still be
    // waiting when the menu returns.
    const Screen& shown = run.backend.shown();
    EXPECT_TRUE(same_screen(shown, run.console.screen())) << "the menu was not left shown";
    for (int row = 1; row <= Screen::ROWS; ++row) {
        const auto index = static_cast<std::size_t>(row - 1);
        const std::string_view text = row <= 5 ? rows[index].text : "";
        EXPECT_EQ(shown.row_text(row), padded(text)) << "row " << row;
        for (int col = 1; col <= Screen::COLS; ++col) {
            // The row texts include their indent, so the leading blanks are expected in the line's
            // colour too. Below row 5 the text is empty and this is false, which keeps rows[index]
            // from being read past its end.
            const bool in_text = col <= static_cast<int>(text.size());
            const Cell& cell = shown.cell(row, col);
            ASSERT_EQ(cell.fg, in_text ? rows[index].fg : 15) << "row " << row << " col " << col;
            ASSERT_EQ(cell.bg, 0) << "row " << row << " col " << col;
            ASSERT_FALSE(cell.blink) << "row " << row << " col " << col;
        }
    }
    EXPECT_EQ(shown.cursor_row(), 6);
    EXPECT_EQ(shown.cursor_col(), 1);
    // The colour of the last menu line stays in effect, which is why the custom prompts come out
    // in magenta.
    EXPECT_EQ(shown.foreground(), 5);
}

TEST(DifficultyMenu, SetsForegroundsOnlyAndStartsInTheColoursInEffect) {
    // Unusual colours on purpose: the heading has no colour of its own and must keep the 7, while
    // the background 1 must survive under the coloured lines and the blanks.
    MenuRun run(7, 1);
    run.backend.type(key::plain(key::ESCAPE));
    expect_ending(run.menu.select_difficulty(), Ending::LEFT);
    const Screen& screen = run.console.screen();
    EXPECT_EQ(screen.cell(1, 30).fg, 7);
    EXPECT_EQ(screen.cell(2, 30).fg, 2);
    for (int row = 1; row <= 5; ++row) {
        for (int col = 1; col <= Screen::COLS; ++col) {
            ASSERT_EQ(screen.cell(row, col).bg, 1) << "row " << row << " col " << col;
        }
    }
    EXPECT_EQ(screen.background(), 1);
}

TEST(DifficultyMenu, PresetsAreStoredAndNothingIsPrinted) {
    const std::array<Board, 3> boards{{{10, 10, 25}, {15, 15, 40}, {20, 20, 50}}};
    // Escape prints nothing, so this run holds the bare menu, and a preset run with an equal
    // screen printed nothing either.
    MenuRun reference;
    reference.backend.type(key::plain(key::ESCAPE));
    expect_ending(reference.menu.select_difficulty(), Ending::LEFT);

    for (std::size_t i = 0; i < boards.size(); ++i) {
        SCOPED_TRACE("key " + std::to_string(i + 1));
        MenuRun run;
        run.backend.type(std::to_string(i + 1));
        const MenuChoice choice = run.menu.select_difficulty();
        expect_board(choice, boards[i]);
        EXPECT_TRUE(same_screen(run.console.screen(), reference.console.screen()));
    }
}

TEST(DifficultyMenu, OtherKeysAreDroppedWithoutOutput) {
    // 0 and 5 sit just outside the accepted 1 to 4. Extended keys are longer than one character
    // and count as 0. Ctrl+C is one more dropped key here, unlike in custom entry, where it ends
    // the run.
    const std::vector<std::pair<std::string, std::string>> keys{
        {"5", "5"},
        {"0", "0"},
        {"9", "9"},
        {"a", "a"},
        {"Space", key::plain(key::SPACE)},
        {"Enter", key::plain(key::ENTER)},
        {"Up arrow", key::extended(key::UP)},
        {"F1", key::extended(key::F1)},
        {"Ctrl+C", key::plain(key::CTRL_C)},
    };
    MenuRun reference;
    reference.backend.type("2");
    // Only the screen of this run is used, so the choice it returns is ignored.
    reference.menu.select_difficulty();

    for (const auto& [name, text] : keys) {
        SCOPED_TRACE(name);
        MenuRun run;
        run.backend.type(text);
        // Arriving later, so the menu has to wait for it after the dropped key.
        run.backend.type("2", Millis{300});
        const MenuChoice choice = run.menu.select_difficulty();
        expect_board(choice, {15, 15, 40});
        EXPECT_TRUE(same_screen(run.console.screen(), reference.console.screen()));
        // Both keys were read: the dropped one did not choose, and the menu went on to the second.
        EXPECT_EQ(run.backend.keys_left(), 0U);
    }
}

TEST(DifficultyMenu, WaitsForAKeyThatComesLater) {
    MenuRun run;
    run.backend.type("1", Millis{5000});
    const MenuChoice choice = run.menu.select_difficulty();
    expect_board(choice, {10, 10, 25});
    // The clock moves only as far as the menu waits, so a choice made before the key came would
    // leave it below 5000 ms.
    EXPECT_GE(run.backend.now(), Millis{5000});
}

struct CustomCase {
    std::string name;
    std::string typed;  // every line the player types, each ended by Enter
    // Width comes before height here, while the player types the height first: "23\r69\r1584\r"
    // gives {69, 23, 1584}.
    Board board;
    // When given, the rows from row 6 on, in magenta; every row below them stays blank.
    std::vector<std::string> rows = {};
};

// The text under the menu and its colours, with the cursor below the last row.
void expect_rows_below_the_menu(const Screen& screen, const std::vector<std::string>& rows) {
    // The first row that must be blank, and where the cursor must stand: three rows fill 6 to 8,
    // so this is 9.
    const int below = 6 + static_cast<int>(rows.size());
    for (int row = 6; row <= Screen::ROWS; ++row) {
        // The explicit string_view matters: with a plain std::string on one side and a literal on
        // the other, the result would be a temporary string, and text would point into it after
        // its end.
        const std::string_view text =
            row < below ? std::string_view{rows[static_cast<std::size_t>(row - 6)]} : "";
        EXPECT_EQ(screen.row_text(row), padded(text)) << "row " << row;
        for (int col = 1; col <= static_cast<int>(text.size()); ++col) {
            ASSERT_EQ(screen.cell(row, col).fg, palette::MAGENTA)
                << "row " << row << " col " << col;
        }
    }
    EXPECT_EQ(screen.cursor_row(), below);
    EXPECT_EQ(screen.cursor_col(), 1);
    EXPECT_EQ(screen.foreground(), palette::MAGENTA);
}

// The same as the third preset. No message goes with it, so this board is the only sign that an
// entry was outside the limits.
constexpr Board FALLBACK{20, 20, 50};

// Each case types its lines into a fresh menu. Most check only the resulting board; those that
// list rows also check the prompts, the echoed input and any refusal as they stand on the screen.
TEST(DifficultyMenu, CustomEntries) {
    const std::string height(HEIGHT_PROMPT);
    const std::string width(WIDTH_PROMPT);
    const std::string bombs(BOMBS_PROMPT);
    // A board fits when its rounded sides are above 1, the width below 70, the height below 24 and
    // the mines below width x height - 2. For 69 x 23 that is 1585, so 1584 fits and 1585 does
    // not. Halves round to the even number: 22.5 gives 22, but 23.5 gives 24 and fails. Rounding
    // comes before the mine check: 2.5 x 2.5 would allow 4 mines (6.25 - 2 = 4.25), but 2 x 2
    // allows only 1. 40000 is beyond a 16-bit integer, so that prompt alone is repeated.
    const std::vector<CustomCase> cases{
        {"largest board, most mines", "23\r69\r1584\r", {69, 23, 1584}},
        {"one mine too many", "23\r69\r1585\r", FALLBACK},
        {"height 24", "24\r10\r1\r", FALLBACK},
        {"width 70 falls back silently",
         "10\r70\r1\r",
         FALLBACK,
         {height + "10", width + "70", bombs + "1"}},
        {"height 1", "1\r10\r1\r", FALLBACK},
        {"width 1", "10\r1\r1\r", FALLBACK},
        {"height 0", "0\r10\r1\r", FALLBACK},
        {"width 0", "10\r0\r1\r", FALLBACK},
        {"negative height", "-5\r10\r1\r", FALLBACK},
        {"negative width", "10\r-5\r1\r", FALLBACK},
        {"empty line for the height", "\r10\r1\r", FALLBACK},
        {"2 x 2 with 1 mine", "2\r2\r1\r", {2, 2, 1}},
        {"2 x 2 with 2 mines", "2\r2\r2\r", FALLBACK},
        {"no mines", "10\r12\r0\r", {12, 10, 0}},
        {"negative mines", "10\r12\r-7\r", {12, 10, -7}},
        {"2.5 mines round to even", "10\r12\r2.5\r", {12, 10, 2}},
        {"3.5 mines round to even", "10\r12\r3.5\r", {12, 10, 4}},
        {"40000 mines asked again",
         "10\r12\r40000\r7\r",
         {12, 10, 7},
         {height + "10", width + "12", bombs + "40000", "", "Overflow", "Redo from start",
          bombs + "7"}},
        {"a refused width is asked again below the refusal, keeping the height",
         "23\rx\r69\r1584\r",
         {69, 23, 1584},
         {height + "23", width + "x", "", "Redo from start", width + "69", bombs + "1584"}},
        {"refused height asked again", "1,5\r23\r69\r1\r", {69, 23, 1}},
        {"2.5 x 2.5 is 2 x 2: 4 mines fail", "2.5\r2.5\r4\r", FALLBACK},
        {"2.5 x 2.5 is 2 x 2: 1 mine fits", "2.5\r2.5\r1\r", {2, 2, 1}},
        {"23.4 rounds down", "23.4\r10\r1\r", {10, 23, 1}},
        {"23.5 rounds to 24", "23.5\r10\r1\r", FALLBACK},
        {"exact halves go to the even size", "22.5\r68.5\r1\r", {68, 22, 1}},
        {"69.5 rounds to 70", "10\r69.5\r1\r", FALLBACK},
        {"1.6 rounds to 2", "1.6\r1.6\r1\r", {2, 2, 1}},
        {"1.5 rounds to 2", "1.5\r1.5\r1\r", {2, 2, 1}},
        {"0.5 rounds to 0", "0.5\r10\r1\r", FALLBACK},
        {"huge height", "1e30\r10\r1\r", FALLBACK},
        {"huge negative width", "10\r-3e38\r1\r", FALLBACK},
    };
    for (const CustomCase& c : cases) {
        SCOPED_TRACE(c.name);
        MenuRun run;
        // The menu acts on the single key, so the 4 needs no Enter, while each number after it
        // does.
        run.backend.type("4");
        run.backend.type_text(c.typed);
        const MenuChoice choice = run.menu.select_difficulty();
        expect_board(choice, c.board);
        // A prompt asked too few times would leave typed lines unread, so this also checks the
        // repeats after a refusal.
        EXPECT_EQ(run.backend.keys_left(), 0U);
        if (!c.rows.empty()) expect_rows_below_the_menu(run.console.screen(), c.rows);
    }
}

TEST(DifficultyMenu, CtrlCInAnyOfTheThreeEntriesEndsTheRunAsABreak) {
    // The second text is what is typed before Ctrl+C. The break comes after some digits for the
    // height and the bombs, and on a still empty line for the width.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"height", "12"},
        {"width", "12\r"},
        {"number of bombs", "12\r10\r3"},
    };
    for (const auto& [name, before] : cases) {
        SCOPED_TRACE(name);
        MenuRun run;
        run.backend.type("4");
        run.backend.type_text(before);
        run.backend.type(key::plain(key::CTRL_C));
        // The break waits for one more key before the menu returns. This one comes later, so it
        // would be left over if that wait were skipped.
        run.backend.type("x", Millis{10});
        expect_ending(run.menu.select_difficulty(), Ending::BROKEN);
        EXPECT_EQ(run.backend.keys_left(), 0U) << "the key after the break was not awaited";
        EXPECT_EQ(run.console.screen().row_text(run.console.screen().cursor_row() - 2),
                  padded("*Break*"));
    }
}

}  // namespace
}  // namespace qolt
