#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "testing/game_test_support.h"

namespace qolt::game_test {
namespace {

constexpr std::int32_t kClock = 12345;

// The mines that a run seeded from kClock lays on a board of this size.
MineGrid mines_of_a_run(float width, float height, std::int16_t bombs) {
    VirtualBackend backend;
    backend.set_seconds_since_midnight(kClock);
    Console console{backend};
    Game game{console};
    game.random_seed_from_clock();
    game.state.board_width = width;
    game.state.board_height = height;
    game.state.bomb_count = bombs;
    game.generate_minefield();
    return game.mine_grid;
}

TEST(RunGame, RandomIsSeededFromTheClockAndStaysBelowOne) {
    VirtualBackend backend;
    Console console{backend};
    Game game{console};
    backend.set_seconds_since_midnight(3600);
    game.random_seed_from_clock();
    const float first = game.random_unit();
    game.random_seed_from_clock();
    EXPECT_EQ(game.random_unit(), first);
    backend.set_seconds_since_midnight(3601);
    game.random_seed_from_clock();
    EXPECT_NE(game.random_unit(), first);
    for (int i = 0; i < 1'000'000; ++i) {
        const float r = game.random_unit();
        ASSERT_GE(r, 0.0F);
        ASSERT_LT(r, 1.0F);
    }
}

// The move keys from (x, y) to (to_x, to_y); (x, y) ends there.
std::string moves_to(int& x, int& y, int to_x, int to_y) {
    std::string keys;
    for (; x < to_x; ++x) keys += 'd';
    for (; x > to_x; --x) keys += 'a';
    for (; y < to_y; ++y) keys += 's';
    for (; y > to_y; --y) keys += 'w';
    return keys;
}

void run_to_the_end(Game& game) {
    try {
        game.run_game();
    } catch (const ProgramExit& end) {
        EXPECT_EQ(end.status, 0);
        return;
    }
}

// The index of the first recorded screen at or after `from` that passes `test`, or -1.
template <typename Test>
int first_screen(const std::vector<Screen>& screens, int from, Test test) {
    for (int i = from < 0 ? 0 : from; i < static_cast<int>(screens.size()); ++i) {
        if (test(screens[static_cast<std::size_t>(i)])) return i;
    }
    return -1;
}

bool title_in(const Screen& screen, int fg, bool blink) {
    const Cell& m = screen.cell(23, 4);
    return screen.row_text(23).starts_with("   MV42") && m.fg == fg && m.blink == blink;
}

// 25 blank rows with the board of `game`, as `glyph` draws each cell, from column 6.
template <typename Glyph>
std::vector<std::string> screen_with_board(const Game& game, Glyph glyph) {
    std::vector<std::string> rows(Screen::kRows, std::string(Screen::kCols, ' '));
    for (int y = 1; y <= static_cast<int>(game.state.board_height); ++y) {
        for (int x = 1; x <= static_cast<int>(game.state.board_width); ++x) {
            rows[static_cast<std::size_t>(y - 1)][static_cast<std::size_t>(x + 4)] = glyph(x, y);
        }
    }
    return rows;
}

std::vector<std::string> rows_of(const Screen& screen) {
    std::vector<std::string> rows;
    for (int row = 1; row <= Screen::kRows; ++row) rows.push_back(screen.row_text(row));
    return rows;
}

TEST(WholeRun, BoardOneChosenDuringTheTitleAndWonByFlaggingEveryMine) {
    GameRig rig;
    rig.backend.set_seconds_since_midnight(kClock);
    rig.backend.recording = true;
    const MineGrid mines = mines_of_a_run(10, 10, 25);

    // "1" cuts the first title short and waits for the menu.
    rig.backend.type("1", Millis{500});
    std::string keys;
    int x = 1;
    int y = 1;
    for (int column = 1; column <= 10; ++column) {
        for (int row = 1; row <= 10; ++row) {
            if (mines(column, row) == MINE_MARK) keys += moves_to(x, y, column, row) + "\r";
        }
    }
    rig.backend.type(keys.substr(0, 1), Millis{3000});
    rig.backend.type_text(keys.substr(1));
    rig.backend.type("x", Millis{1000});
    run_to_the_end(rig.game);

    EXPECT_EQ(rig.backend.keys_left(), 0U);
    EXPECT_EQ(rig.backend.now(), Millis{4500});
    EXPECT_EQ(rig.game.state.board_width, 10);
    EXPECT_EQ(rig.game.state.board_height, 10);
    EXPECT_EQ(rig.game.state.bomb_count, 25);
    EXPECT_EQ(rig.game.state.flagged_mines, 25);
    for (int column = 0; column <= 11; ++column) {
        for (int row = 0; row <= 11; ++row) {
            ASSERT_EQ(rig.game.mine_grid(column, row), mines(column, row));
        }
    }

    // The last flag is never drawn; "you win" lands below its row.
    std::vector<std::string> want = screen_with_board(rig.game, [&](int cx, int cy) {
        if (cx == x && cy == y) return GLYPH_HIDDEN;
        return mines(cx, cy) == MINE_MARK ? GLYPH_FLAG : GLYPH_HIDDEN;
    });
    want[static_cast<std::size_t>(y)].replace(0, 7, "you win");
    EXPECT_EQ(rows_of(rig.console.screen()), want);
    EXPECT_EQ(rig.console.screen().cell(y, x + COLUMN_OFFSET).fg, 4);

    const std::vector<Screen>& shown = rig.backend.presented;
    const int grey_title =
        first_screen(shown, 0, [](const Screen& s) { return title_in(s, 7, false); });
    const int red_title =
        first_screen(shown, grey_title, [](const Screen& s) { return title_in(s, 4, true); });
    const int board = first_screen(shown, red_title, [](const Screen& s) {
        return s.row_text(1).starts_with("     ##########");
    });
    EXPECT_GE(grey_title, 0);
    EXPECT_GT(red_title, grey_title);
    EXPECT_GT(board, red_title);
}

TEST(WholeRun, CustomBoardTypedInAndLostOnAMine) {
    GameRig rig;
    rig.backend.set_seconds_since_midnight(kClock);
    rig.backend.recording = true;
    const MineGrid mines = mines_of_a_run(6, 5, 3);

    // After both titles have run their two seconds, each key on its own.
    rig.backend.type("4", Millis{4500});
    for (char c : std::string("5\r6\r3\r")) rig.backend.type(std::string(1, c), Millis{10});
    int x = 1;
    int y = 1;
    int mine_x = 0;
    int mine_y = 0;
    for (int column = 6; column >= 1; --column) {
        for (int row = 5; row >= 1; --row) {
            if (mines(column, row) == MINE_MARK) {
                mine_x = column;
                mine_y = row;
            }
        }
    }
    for (char c : moves_to(x, y, mine_x, mine_y) + " ") {
        rig.backend.type(std::string(1, c), Millis{10});
    }
    rig.backend.type("x", Millis{1000});
    run_to_the_end(rig.game);

    EXPECT_EQ(rig.backend.keys_left(), 0U);
    EXPECT_EQ(rig.game.state.board_width, 6);
    EXPECT_EQ(rig.game.state.board_height, 5);
    EXPECT_EQ(rig.game.state.bomb_count, 3);
    const Screen& screen = rig.console.screen();
    EXPECT_EQ(rows_of(screen), screen_with_board(rig.game, [&](int cx, int cy) {
                  return mines(cx, cy) == MINE_MARK ? GLYPH_MINE : GLYPH_HIDDEN;
              }));
    for (int row = 1; row <= 5; ++row) {
        for (int column = 1; column <= 6; ++column) {
            EXPECT_EQ(screen.cell(row, column + COLUMN_OFFSET).fg,
                      mines(column, row) == MINE_MARK ? 4 : 15);
        }
    }

    const std::vector<Screen>& shown = rig.backend.presented;
    const int grey_title =
        first_screen(shown, 0, [](const Screen& s) { return title_in(s, 7, false); });
    const int red_title =
        first_screen(shown, grey_title, [](const Screen& s) { return title_in(s, 4, true); });
    const int menu = first_screen(shown, red_title, [](const Screen& s) {
        return s.row_text(1).starts_with("                       Select your difficulty level");
    });
    const int entries = first_screen(shown, menu, [](const Screen& s) {
        return s.row_text(6).starts_with("                              height = 5 ") &&
               s.row_text(7).starts_with("                              width = 6 ") &&
               s.row_text(8).starts_with("                         number of bombs = 3 ");
    });
    const int board = first_screen(shown, entries, [](const Screen& s) {
        return s.row_text(1).starts_with("     ###### ") &&
               s.row_text(6).find_first_not_of(' ') == std::string::npos;
    });
    EXPECT_GE(grey_title, 0);
    EXPECT_GT(red_title, grey_title);
    EXPECT_GT(menu, red_title);
    EXPECT_GT(entries, menu);
    EXPECT_GT(board, entries);
}

}  // namespace
}  // namespace qolt::game_test
