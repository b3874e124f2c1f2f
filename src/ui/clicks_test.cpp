// What a click does on each screen: the same as the keys it stands for, or nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/game_test_support.h"
#include "text/click.h"
#include "ui/difficulty.h"
#include "ui/run_once.h"

namespace qolt::game_test {
namespace {

const std::string ESCAPE = key::plain(key::ESCAPE);

// A click on board cell (x, y).
std::string on_cell(int x, int y, MouseButton button = MouseButton::LEFT) {
    // A click holds the row before the column: board cell (2, 1) is row 1, column 2 +
    // COLUMN_OFFSET.
    return key::click({button, y, x + COLUMN_OFFSET});
}

// Each script a list of keys and clicks; the run ends with Escape unless it ends itself.
struct Script {
    std::vector<std::string> keys;
    // How the keys end the run by themselves; LEFT means they don't, and run() adds the Escape.
    Ending ending = Ending::LEFT;
};

// Plays a script on a fixed board, 4 wide and 3 high, with mines at (1, 1), (3, 3) and (4, 3), and
// returns how the loop ended. The cases below count their moves on this layout.
Ending run(GameRig& rig, const Script& script) {
    // Counts:  *100
    //          1222
    //          01**
    rig.lay_out({"*...", "....", "..**"});
    rig.backend.recording = true;
    for (const std::string& key : script.keys) rig.backend.type(key);
    if (script.ending == Ending::LEFT) rig.backend.type(ESCAPE);
    // The wait after a win or a loss.
    if (script.ending != Ending::LEFT) rig.backend.type(on_cell(1, 1), Millis{500});
    return rig.run_loop();
}

// Plays each case on two fresh rigs, once with clicks and once with the keys they should equal,
// then compares the outcomes. Neither run is checked against a fixed picture, so a fault shared by
// keys and clicks would not show here.
TEST(BoardClick, DoesWhatTheMovesToItsCellAndThenSpaceOrEnterDo) {
    using enum MouseButton;
    struct Case {
        const char* name;
        std::vector<std::string> clicked;
        // The equal keys, one character each: d, a, s and w move right, left, down and up, a space
        // opens and \r flags.
        std::string typed;
        Ending ending = Ending::LEFT;
    };
    // A click goes sideways first and then up or down. From (1, 1), a click on (3, 2) is "dds";
    // from (4, 3), a click on (2, 1) is "aaww". Later clicks count from where the one before left
    // the cursor, so the winning case goes from (1, 1) by "ddss" to (3, 3) and by "d" to (4, 3).
    const std::vector<Case> cases{
        {"left on the cursor cell", {"d", on_cell(2, 1)}, "d "},
        {"left on the cell below", {on_cell(1, 2)}, "s "},
        {"left to the right and down", {on_cell(3, 2)}, "dds "},
        {"left back up and to the left", {"d", "d", "d", "s", "s", on_cell(2, 1)}, "dddssaaww "},
        {"right flags", {on_cell(2, 1, RIGHT)}, "d\r"},
        {"right twice unflags", {on_cell(2, 1, RIGHT), on_cell(2, 1, RIGHT)}, "d\r\r"},
        {"left on a flag leaves it", {on_cell(4, 1, RIGHT), on_cell(4, 1)}, "ddd\r "},
        {"right on an opened cell covers it", {on_cell(3, 1), on_cell(3, 1, RIGHT)}, "dd \r"},
        {"keys act as ever after a click", {on_cell(4, 2), "a", "w", "\r"}, "ddds aw\r"},
        {"the corners", {on_cell(4, 3, RIGHT), on_cell(1, 1, RIGHT)}, "dddss\raaaww\r"},
        {"left on a mine loses", {on_cell(3, 3)}, "ddss ", Ending::LOST},
        {"right on the last mine wins",
         {on_cell(1, 1, RIGHT), on_cell(3, 3, RIGHT), on_cell(4, 3, RIGHT)},
         "\rddss\rd\r",
         Ending::WON},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameRig by_click;
        EXPECT_EQ(run(by_click, {c.clicked, c.ending}), c.ending);
        GameRig by_keys;
        std::vector<std::string> typed;
        for (const char k : c.typed) typed.push_back(key::plain(k));
        EXPECT_EQ(run(by_keys, {typed, c.ending}), c.ending);

        EXPECT_EQ(screen_difference(by_click.console.screen(), by_keys.console.screen()), "");
        EXPECT_EQ(by_click.grid_rows(), by_keys.grid_rows());
        EXPECT_EQ(by_click.game.state.cursor_x, by_keys.game.state.cursor_x);
        EXPECT_EQ(by_click.game.state.cursor_y, by_keys.game.state.cursor_y);
        EXPECT_EQ(by_click.game.state.flagged_mines, by_keys.game.state.flagged_mines);
        // Equal clocks show that a click brings no delay of its own compared with the keys.
        EXPECT_EQ(by_click.backend.now(), by_keys.backend.now());
    }
}

TEST(BoardClick, OffTheBoardOrWithTheMiddleButtonDoesNothing) {
    // The board covers rows 1 to 3 and columns COLUMN_OFFSET + 1 to COLUMN_OFFSET + 4, so the
    // first three clicks miss it by exactly one place. The middle click is on a real cell, where
    // only the button rules it out.
    const std::vector<std::string> clicks{
        key::click({MouseButton::LEFT, 2, COLUMN_OFFSET}),       // left of the board
        key::click({MouseButton::LEFT, 2, COLUMN_OFFSET + 5}),   // right of it
        key::click({MouseButton::RIGHT, 4, COLUMN_OFFSET + 1}),  // below it
        key::click({MouseButton::LEFT, 25, 80}),
        on_cell(3, 2, MouseButton::MIDDLE),
    };
    for (const std::string& click : clicks) {
        SCOPED_TRACE(::testing::PrintToString(click));
        GameRig rig;
        rig.lay_out({"*...", "....", "..**"});
        rig.backend.marking = true;
        // Moves the cursor to (2, 1) before the click, so a click that sent it back to the start
        // would be noticed as well as one that moved it on.
        rig.backend.type_text("d");
        rig.backend.type(click, Millis{10});
        rig.backend.type(ESCAPE);
        EXPECT_EQ(rig.run_loop(), Ending::LEFT);

        EXPECT_EQ(rig.written_places(), std::vector<ScreenPlace>{});
        EXPECT_EQ(screen_difference(rig.backend.arrivals.back(), rig.console.screen()), "");
        EXPECT_EQ(rig.game.state.cursor_x, 2);
        EXPECT_EQ(rig.game.state.cursor_y, 1);
    }
}

// Columns 65 to 90 are the bytes of "A" to "Z": a click there is still a click.
TEST(BoardClick, ReachesEveryColumnOfTheWidestBoard) {
    GameRig rig;
    // The only mine is on row 1, so the four flags on row 2 mark no mine and the run lasts until
    // Escape.
    rig.lay_out({"*" + std::string(68, '.'), std::string(69, '.')});
    // Cells 60 and 61 are screen columns 65 and 66, the first two in the letter range, and cell 69
    // is column 74. Going back to cell 1 crosses the whole board.
    for (const int x : {69, 60, 61, 1}) rig.backend.type(on_cell(x, 2, MouseButton::RIGHT));
    rig.backend.type(ESCAPE);
    EXPECT_EQ(rig.run_loop(), Ending::LEFT);
    std::string flags(69, '#');
    for (const int x : {69, 60, 61, 1}) flags[static_cast<std::size_t>(x - 1)] = '*';
    EXPECT_EQ(rig.shown_row(2), flags);
    EXPECT_EQ(rig.game.state.cursor_x, 1);
}

// The members are built in the order declared, and each takes a reference to the one before, so
// backend, console and menu must stay in this order. The constructor body runs once all three
// exist.
struct MenuRun {
    MenuRun() {
        console.set_color(15, 0);
        console.clear();
    }
    VirtualBackend backend;
    Console console{backend};
    DifficultyMenu menu{console};
};

TEST(MenuClick, OnALinesTextChoosesItAndAnywhereElseDoesNothing) {
    struct Case {
        int row;
        int col;
        std::optional<BoardSpec> board;  // none: Escape, typed after it, ends the menu
    };
    // The columns are the first and last of each line's text, or one place outside it. The first
    // preset has an indent of 27 and 16 characters, so its text fills columns 28 to 43, and 27 and
    // 44 miss. The custom line fills columns 31 to 39, so 30 and 40 miss.
    const std::vector<Case> cases{
        {2, 28, DIFFICULTY_PRESETS[0].board},
        {2, 43, DIFFICULTY_PRESETS[0].board},
        {3, 27, DIFFICULTY_PRESETS[1].board},
        {3, 44, DIFFICULTY_PRESETS[1].board},
        {4, 25, DIFFICULTY_PRESETS[2].board},
        {4, 46, DIFFICULTY_PRESETS[2].board},
        {1, 30, std::nullopt},
        {2, 27, std::nullopt},
        {2, 44, std::nullopt},
        {5, 30, std::nullopt},
        {5, 40, std::nullopt},
        {6, 31, std::nullopt},
        {25, 40, std::nullopt},
    };
    // The menu looks only at where a click landed, so the three buttons must give the same
    // results.
    for (const MouseButton button : {MouseButton::LEFT, MouseButton::RIGHT, MouseButton::MIDDLE}) {
        for (const Case& c : cases) {
            SCOPED_TRACE("row " + std::to_string(c.row) + ", column " + std::to_string(c.col));
            MenuRun run;
            run.backend.type(key::click({button, c.row, c.col}), Millis{10});
            run.backend.type(ESCAPE, Millis{10});
            const MenuChoice choice = run.menu.select_difficulty();
            if (c.board) {
                const BoardSpec* board = std::get_if<BoardSpec>(&choice);
                ASSERT_NE(board, nullptr);
                EXPECT_EQ(board->width, c.board->width);
                EXPECT_EQ(board->bomb_count, c.board->bomb_count);
                // The Escape typed after the click is still unread, so the click alone made the
                // choice.
                EXPECT_EQ(run.backend.keys_left(), 1U);
            } else {
                // std::get throws if the menu gave a board, which also fails the test.
                EXPECT_EQ(std::get<Ending>(choice), Ending::LEFT);
            }
        }
    }
}

TEST(MenuClick, CustomChosenByAClickAndClicksInNumberEntryDoNothing) {
    MenuRun by_keys;
    by_keys.backend.type_text("4");
    // The literal is split because a hex escape takes in every hex digit after it: "\x0812" would
    // be one escape. The keys are 1, backspace, then 12 for the height, 9 for the width and 5 for
    // the bombs.
    by_keys.backend.type_text(
        "1\x08"
        "12\r9\r5\r");
    const MenuChoice typed = by_keys.menu.select_difficulty();

    MenuRun by_clicks;
    // Column 35 is inside the custom line's text, so the first use of this click opens number
    // entry.
    const std::string line = key::click({MouseButton::LEFT, 5, 35});
    by_clicks.backend.type(line, Millis{10});
    for (const char c : std::string("1\x08"
                                    "12\r9\r5\r")) {
        // Two clicks come before each typed character, one on the row of the height prompt and one
        // on the line that was just chosen. Neither may add to the number, end it or start the
        // entry over.
        by_clicks.backend.type(key::click({MouseButton::LEFT, 6, 40}));
        by_clicks.backend.type(line);
        by_clicks.backend.type(key::plain(c));
    }
    const MenuChoice clicked = by_clicks.menu.select_difficulty();

    const BoardSpec* board = std::get_if<BoardSpec>(&clicked);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->height, 12);
    EXPECT_EQ(board->width, 9);
    EXPECT_EQ(board->bomb_count, 5);
    ASSERT_NE(std::get_if<BoardSpec>(&typed), nullptr);
    // The clicks must leave no mark on the screen either, not even beside the prompts.
    EXPECT_EQ(screen_difference(by_clicks.console.screen(), by_keys.console.screen()), "");
    EXPECT_EQ(by_clicks.backend.keys_left(), 0U);
}

// The title's wait ends at a click like at a key, but what the click aimed at is
// gone: it chooses nothing in the menu, where a key typed on the title would.
TEST(MenuClick, AClickOnTheTitleEndsItsWaitAndChoosesNothing) {
    VirtualBackend backend;
    // Where the menu's first line will be.
    backend.type(key::click({MouseButton::LEFT, 2, 30}), Millis{500});
    // Delays add up, so Escape comes at 500 + 2500 = 3000 ms. The clock expected below shows that
    // the menu was still waiting then.
    backend.type(ESCAPE, Millis{2500});
    EXPECT_EQ(run_once(backend), Ending::LEFT);
    EXPECT_EQ(backend.now(), Millis{3000});
    EXPECT_TRUE(backend.shown().row_text(1).starts_with("                       Select"));
    EXPECT_EQ(backend.keys_left(), 0U);
}

TEST(WholeRunByClicks, ChosenOpenedAndLostWithAClickEndingEachWait) {
    // The mines of the first board as a run seeded from this clock lays them.
    constexpr std::int32_t CLOCK = 12345;
    // Size and mine count are those of the first preset, which the click on menu row 2 chooses
    // further down.
    const Place mine = first_mine(mines_of_a_run(CLOCK, 10, 10, 25), 10, 10);
    // Board columns start at 1, so an x of 0 would be no cell to click.
    ASSERT_NE(mine.x, 0);

    WatchingBackend backend;
    backend.set_seconds_since_midnight(CLOCK);
    backend.recording = true;
    // The first title cut short at 0.5 s, the second at 1 s; then the menu.
    backend.type(key::click({MouseButton::LEFT, 10, 10}), Millis{500});
    backend.type(key::click({MouseButton::RIGHT, 10, 10}), Millis{500});
    backend.type(key::click({MouseButton::LEFT, 2, 30}), Millis{100});
    // Four clicks on the same mine: the flag goes on, the left click leaves the flagged cell
    // alone, the flag comes off, and the last click opens the mine and loses.
    backend.type(on_cell(mine.x, mine.y, MouseButton::RIGHT), Millis{100});
    backend.type(on_cell(mine.x, mine.y), Millis{100});
    backend.type(on_cell(mine.x, mine.y, MouseButton::RIGHT), Millis{100});
    backend.type(on_cell(mine.x, mine.y), Millis{100});
    // Ends the wait after the loss. The delays add up to two titles of 500 ms, five clicks of 100
    // ms and this 1000 ms, the 2500 ms expected below.
    backend.type(key::click({MouseButton::MIDDLE, 25, 1}), Millis{1000});
    EXPECT_EQ(run_once(backend), Ending::LOST);
    EXPECT_EQ(backend.keys_left(), 0U);
    EXPECT_EQ(backend.now(), Millis{2500});
    EXPECT_EQ(backend.shown().cell(mine.y, mine.x + COLUMN_OFFSET).ch, GLYPH_MINE);
    EXPECT_EQ(backend.shown().cell(mine.y, mine.x + COLUMN_OFFSET).fg, 4);
}

}  // namespace
}  // namespace qolt::game_test
