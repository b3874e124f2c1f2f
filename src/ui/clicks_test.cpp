// What a click does on each screen: the same as the keys it stands for, or nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "testing/game_test_support.h"
#include "ui/difficulty.h"
#include "ui/run_once.h"

namespace qolt::game_test {
namespace {

const std::string ESCAPE = key::plain(key::ESCAPE);

// A press on board cell (x, y).
Input on_cell(int x, int y, MouseButton button = MouseButton::LEFT) {
    return press_input(button, y, x + COLUMN_OFFSET);
}
Input k(const char* text) { return key_input(text); }

// Each script a list of keys and clicks; the run ends with Escape unless it ends itself.
struct Script {
    std::vector<Input> keys;
    // How the keys end the run by themselves; LEFT means they don't, and run() adds the Escape.
    Ending ending = Ending::LEFT;
};

Ending run(GameRig& rig, const Script& script) {
    // Counts:  *100
    //          1222
    //          01**
    rig.lay_out({"*...", "....", "..**"});
    rig.backend.recording = true;
    for (const Input& input : script.keys) rig.backend.type(input);
    if (script.ending == Ending::LEFT) rig.backend.type(ESCAPE);
    // The wait after a win or a loss.
    if (script.ending != Ending::LEFT) rig.backend.type(on_cell(1, 1), Millis{500});
    return rig.run_loop();
}

TEST(BoardClick, DoesWhatTheMovesToItsCellAndThenSpaceOrEnterDo) {
    using enum MouseButton;
    struct Case {
        const char* name;
        std::vector<Input> clicked;
        std::string typed;
        Ending ending = Ending::LEFT;
    };
    const std::vector<Case> cases{
        {"left on the cursor cell", {k("d"), on_cell(2, 1)}, "d "},
        {"left on the cell below", {on_cell(1, 2)}, "s "},
        {"left to the right and down", {on_cell(3, 2)}, "dds "},
        {"left back up and to the left",
         {k("d"), k("d"), k("d"), k("s"), k("s"), on_cell(2, 1)},
         "dddssaaww "},
        {"right flags", {on_cell(2, 1, RIGHT)}, "d\r"},
        {"right twice unflags", {on_cell(2, 1, RIGHT), on_cell(2, 1, RIGHT)}, "d\r\r"},
        {"left on a flag leaves it", {on_cell(4, 1, RIGHT), on_cell(4, 1)}, "ddd\r "},
        {"right on an opened cell covers it", {on_cell(3, 1), on_cell(3, 1, RIGHT)}, "dd \r"},
        {"keys act as ever after a click", {on_cell(4, 2), k("a"), k("w"), k("\r")}, "ddds aw\r"},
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
        std::vector<Input> typed;
        for (const char key : c.typed) typed.push_back(key_input(key::plain(key)));
        EXPECT_EQ(run(by_keys, {typed, c.ending}), c.ending);

        EXPECT_EQ(screen_difference(by_click.console.screen(), by_keys.console.screen()), "");
        EXPECT_EQ(by_click.grid_rows(), by_keys.grid_rows());
        EXPECT_EQ(by_click.game.state.cursor_x, by_keys.game.state.cursor_x);
        EXPECT_EQ(by_click.game.state.cursor_y, by_keys.game.state.cursor_y);
        EXPECT_EQ(by_click.game.state.flagged_mines, by_keys.game.state.flagged_mines);
        EXPECT_EQ(by_click.backend.now(), by_keys.backend.now());
    }
}

TEST(BoardClick, OffTheBoardOrWithTheMiddleButtonDoesNothing) {
    const std::vector<Input> clicks{
        press_input(MouseButton::LEFT, 2, COLUMN_OFFSET),       // left of the board
        press_input(MouseButton::LEFT, 2, COLUMN_OFFSET + 5),   // right of it
        press_input(MouseButton::RIGHT, 4, COLUMN_OFFSET + 1),  // below it
        press_input(MouseButton::LEFT, 25, 80),
        on_cell(3, 2, MouseButton::MIDDLE),
        press_input(MouseButton::LEFT, 1, COLUMN_OFFSET, 1, Pointer::TOUCH),
    };
    for (const Input& click : clicks) {
        SCOPED_TRACE(std::to_string(click.click.row) + ", " + std::to_string(click.click.col));
        GameRig rig;
        rig.lay_out({"*...", "....", "..**"});
        rig.backend.marking = true;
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
    for (const MouseButton button : {MouseButton::LEFT, MouseButton::RIGHT, MouseButton::MIDDLE}) {
        for (const Case& c : cases) {
            SCOPED_TRACE("row " + std::to_string(c.row) + ", column " + std::to_string(c.col));
            MenuRun run;
            run.backend.type(press_input(button, c.row, c.col), Millis{10});
            run.backend.type(ESCAPE, Millis{10});
            const MenuChoice choice = run.menu.select_difficulty();
            if (c.board) {
                const BoardSpec* board = std::get_if<BoardSpec>(&choice);
                ASSERT_NE(board, nullptr);
                EXPECT_EQ(board->width, c.board->width);
                EXPECT_EQ(board->bomb_count, c.board->bomb_count);
                EXPECT_EQ(run.backend.keys_left(), 1U);
            } else {
                EXPECT_EQ(std::get<Ending>(choice), Ending::LEFT);
            }
        }
    }
}

TEST(MenuClick, CustomChosenByAClickAndClicksInNumberEntryDoNothing) {
    MenuRun by_keys;
    by_keys.backend.type_text("4");
    by_keys.backend.type_text(
        "1\x08"
        "12\r9\r5\r");
    const MenuChoice typed = by_keys.menu.select_difficulty();

    MenuRun by_clicks;
    const Input line = press_input(MouseButton::LEFT, 5, 35);
    by_clicks.backend.type(line, Millis{10});
    for (const char c : std::string("1\x08"
                                    "12\r9\r5\r")) {
        by_clicks.backend.type(press_input(MouseButton::LEFT, 6, 40));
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
    EXPECT_EQ(screen_difference(by_clicks.console.screen(), by_keys.console.screen()), "");
    EXPECT_EQ(by_clicks.backend.keys_left(), 0U);
}

// The title's wait ends at a click like at a key, but what the click aimed at is
// gone: it chooses nothing in the menu, where a key typed on the title would.
TEST(MenuClick, AClickOnTheTitleEndsItsWaitAndChoosesNothing) {
    VirtualBackend backend;
    // Where the menu's first line will be.
    backend.type(press_input(MouseButton::LEFT, 2, 30), Millis{500});
    backend.type(ESCAPE, Millis{2500});
    EXPECT_EQ(run_once(backend), Ending::LEFT);
    EXPECT_EQ(backend.now(), Millis{3000});
    EXPECT_TRUE(backend.shown().row_text(1).starts_with("                       Select"));
    EXPECT_EQ(backend.keys_left(), 0U);
}

TEST(WholeRunByClicks, ChosenOpenedAndLostWithAClickEndingEachWait) {
    // The mines of the first board as a run seeded from this clock lays them.
    constexpr std::int32_t CLOCK = 12345;
    const Place mine = first_mine(mines_of_a_run(CLOCK, 10, 10, 25), 10, 10);
    ASSERT_NE(mine.x, 0);

    WatchingBackend backend;
    backend.set_seconds_since_midnight(CLOCK);
    backend.recording = true;
    // The first title cut short at 0.5 s, the second at 1 s; then the menu.
    backend.type(press_input(MouseButton::LEFT, 10, 10), Millis{500});
    backend.type(press_input(MouseButton::RIGHT, 10, 10), Millis{500});
    backend.type(press_input(MouseButton::LEFT, 2, 30), Millis{100});
    backend.type(on_cell(mine.x, mine.y, MouseButton::RIGHT), Millis{100});
    backend.type(on_cell(mine.x, mine.y), Millis{100});
    backend.type(on_cell(mine.x, mine.y, MouseButton::RIGHT), Millis{100});
    backend.type(on_cell(mine.x, mine.y), Millis{100});
    backend.type(press_input(MouseButton::MIDDLE, 25, 1), Millis{1000});
    EXPECT_EQ(run_once(backend), Ending::LOST);
    EXPECT_EQ(backend.keys_left(), 0U);
    EXPECT_EQ(backend.now(), Millis{2500});
    EXPECT_EQ(backend.shown().cell(mine.y, mine.x + COLUMN_OFFSET).ch, GLYPH_MINE);
    EXPECT_EQ(backend.shown().cell(mine.y, mine.x + COLUMN_OFFSET).fg, 4);
}

// The board's rows as shown, the full block as '%'; the cursor cell is the one in red.
struct Board {
    std::vector<std::string> rows;
    int cursor_x = 0;
    int cursor_y = 0;
};
Board board_shown(const Screen& screen, int width, int height) {
    Board board;
    for (int y = 1; y <= height; ++y) {
        std::string row;
        for (int x = 1; x <= width; ++x) {
            const Cell& cell = screen.cell(y, x + COLUMN_OFFSET);
            row.push_back(as_text(static_cast<char>(cell.ch)));
            if (cell.fg == palette::RED) {
                board.cursor_x = x;
                board.cursor_y = y;
            }
        }
        board.rows.push_back(row);
    }
    return board;
}

// A press and its release, then another on the same cell 120 ms later: where a menu line
// chose the board, its second press never acts on the board that replaced the menu.
TEST(DoubleClick, OnAMenuChoiceBringsItsBoardAllCovered) {
    struct Case {
        int row;
        int col;
        int size;
    };
    const std::vector<Case> cases{
        {2, 28, 10}, {2, 35, 10}, {3, 27, 15}, {3, 35, 15}, {4, 25, 20}, {4, 35, 20},
    };
    for (const Case& c : cases) {
        for (const int count : {1, 2}) {
            SCOPED_TRACE("row " + std::to_string(c.row) + ", column " + std::to_string(c.col) +
                         (count == 2 ? ", counted" : ""));
            VirtualBackend backend;
            backend.set_seconds_since_midnight(12345);
            backend.click({MouseButton::LEFT, c.row, c.col}, Millis{4500});
            Click second{MouseButton::LEFT, c.row, c.col, true, count};
            backend.click(second, Millis{120});
            backend.type("d", Millis{300});
            backend.type(ESCAPE);
            EXPECT_EQ(run_once(backend), Ending::LEFT);
            const Board board = board_shown(backend.shown(), c.size, c.size);
            for (const std::string& row : board.rows) {
                EXPECT_EQ(row, std::string(static_cast<std::size_t>(c.size), '#'));
            }
            EXPECT_EQ(board.cursor_x, 2);
            EXPECT_EQ(board.cursor_y, 1);
        }
    }
}

TEST(DoubleClick, OnTheTitleCutsOnlyTheFirstPauseShort) {
    VirtualBackend backend;
    backend.click({MouseButton::LEFT, 10, 10}, Millis{500});
    backend.click({MouseButton::LEFT, 10, 10}, Millis{120});
    backend.type(ESCAPE, Millis{3000});
    EXPECT_EQ(run_once(backend), Ending::LEFT);
    const auto menu = std::find_if(backend.statuses.begin(), backend.statuses.end(),
                                   [](const VirtualBackend::Told& told) {
                                       return told.status.phase == GameStatus::Phase::MENU;
                                   });
    ASSERT_NE(menu, backend.statuses.end());
    // The second title's own two seconds, from the first press.
    EXPECT_EQ(menu->at, Millis{2500});
}

// Presses made before the board showed (here while the last number was typed) never act
// on it; on the board itself two quick presses are two clicks.
TEST(DoubleClick, PressesWaitingWhenTheBoardIsFirstDrawnAreDropped) {
    VirtualBackend backend;
    backend.type("4", Millis{4500});
    backend.type_text("3\r3\r1");
    backend.type(press_input(MouseButton::LEFT, 2, 2 + COLUMN_OFFSET));
    backend.type(press_input(MouseButton::RIGHT, 1, 1 + COLUMN_OFFSET));
    backend.type(key::plain(key::ENTER));
    backend.type(press_input(MouseButton::LEFT, 3, 3 + COLUMN_OFFSET));
    // On the board: a right double click flags the cell and takes the flag away again.
    backend.click({MouseButton::RIGHT, 1, 2 + COLUMN_OFFSET}, Millis{300});
    backend.click({MouseButton::RIGHT, 1, 2 + COLUMN_OFFSET, true, 2}, Millis{120});
    backend.type(ESCAPE, Millis{100});
    EXPECT_EQ(run_once(backend), Ending::LEFT);
    const Board board = board_shown(backend.shown(), 3, 3);
    EXPECT_EQ(board.rows, (std::vector<std::string>{"###", "###", "###"}));
    EXPECT_EQ(board.cursor_x, 2);
    EXPECT_EQ(board.cursor_y, 1);
}

// Keys typed ahead during the titles act as ever (1 chooses, Space opens the first cell);
// a finger's tap on the board then only moves the cursor.
TEST(Tap, OnTheBoardMovesTheCursorThereAndOpensNothing) {
    constexpr std::int32_t CLOCK = 12345;
    auto script = [](VirtualBackend& backend) {
        backend.set_seconds_since_midnight(CLOCK);
        backend.type("1", Millis{500});
        backend.type(" ", Millis{500});
    };
    VirtualBackend tapped;
    script(tapped);
    tapped.type(press_input(MouseButton::LEFT, 4, 6 + COLUMN_OFFSET, 1, Pointer::TOUCH),
                Millis{3000});
    tapped.type(ESCAPE);
    VirtualBackend typed;
    script(typed);
    typed.type_text("dddddsss");
    typed.type(ESCAPE, Millis{3000});
    const Place mine = first_mine(mines_of_a_run(CLOCK, 10, 10, 25), 10, 10);
    // The test stands only where the first cell is no mine.
    ASSERT_FALSE(mine.x == 1 && mine.y == 1);
    EXPECT_EQ(run_once(tapped), Ending::LEFT);
    EXPECT_EQ(run_once(typed), Ending::LEFT);
    EXPECT_EQ(screen_difference(tapped.shown(), typed.shown()), "");
    const Board board = board_shown(tapped.shown(), 10, 10);
    EXPECT_EQ(board.cursor_x, 6);
    EXPECT_EQ(board.cursor_y, 4);
    EXPECT_NE(board.rows[0], std::string(10, '#'));
}

TEST(Tap, OnAMenuLineChoosesItAsAClickDoes) {
    VirtualBackend backend;
    backend.type(press_input(MouseButton::LEFT, 3, 30, 1, Pointer::TOUCH), Millis{4500});
    backend.type(ESCAPE, Millis{100});
    EXPECT_EQ(run_once(backend), Ending::LEFT);
    ASSERT_FALSE(backend.statuses.empty());
    const GameStatus& last = backend.statuses.back().status;
    EXPECT_EQ(last.phase, GameStatus::Phase::ENDED);
    EXPECT_EQ(last.board_width, 15);
}

}  // namespace
}  // namespace qolt::game_test
