#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "testing/game_test_support.h"
#include "ui/run_once.h"

namespace qolt::game_test {
namespace {

constexpr std::int32_t CLOCK = 12345;

TEST(RunGame, RandomIsSeededFromTheClockAndStaysBelowOne) {
    VirtualBackend backend;
    Console console{backend};
    Game game{console};
    backend.set_seconds_since_midnight(3600);
    game.random_seed_from_clock();
    const float first = game.random.unit();
    game.random_seed_from_clock();
    EXPECT_EQ(game.random.unit(), first);
    backend.set_seconds_since_midnight(3601);
    game.random_seed_from_clock();
    EXPECT_NE(game.random.unit(), first);
    for (int i = 0; i < 1'000'000; ++i) {
        const float r = game.random.unit();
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

// The index of the first recorded screen at or after `from` that passes `test`, or -1.
template <typename Test>
int first_screen(const std::vector<Screen>& screens, int from, Test test) {
    for (int i = from < 0 ? 0 : from; i < static_cast<int>(screens.size()); ++i) {
        if (test(screens[static_cast<std::size_t>(i)])) return i;
    }
    return -1;
}

// The keys that flag every mine of the first board of a CLOCK run, column by column,
// from the cursor at (x, y), which ends on the last mine.
std::string flags_on_every_mine(int& x, int& y) {
    const MineGrid mines = mines_of_a_run(CLOCK, 10, 10, 25);
    std::string keys;
    for (int column = 1; column <= 10; ++column) {
        for (int row = 1; row <= 10; ++row) {
            if (mines(column, row) == MINE_MARK) keys += moves_to(x, y, column, row) + "\r";
        }
    }
    return keys;
}

bool title_in(const Screen& screen, int fg, bool blink) {
    const Cell& m = screen.cell(23, 4);
    return screen.row_text(23).starts_with("   MV42") && m.fg == fg && m.blink == blink;
}

// 25 blank rows with the board of `game`, as `glyph` draws each cell, from column 6.
template <typename Glyph>
std::vector<std::string> screen_with_board(const Game& game, Glyph glyph) {
    std::vector<std::string> rows(Screen::ROWS, std::string(Screen::COLS, ' '));
    for (int y = 1; y <= static_cast<int>(game.state.board_height); ++y) {
        for (int x = 1; x <= static_cast<int>(game.state.board_width); ++x) {
            rows[static_cast<std::size_t>(y - 1)][static_cast<std::size_t>(x + 4)] = glyph(x, y);
        }
    }
    return rows;
}

std::vector<std::string> rows_of(const Screen& screen) {
    std::vector<std::string> rows;
    for (int row = 1; row <= Screen::ROWS; ++row) rows.push_back(screen.row_text(row));
    return rows;
}

TEST(WholeRun, BoardOneChosenDuringTheTitleAndWonByFlaggingEveryMine) {
    GameRig rig;
    rig.backend.set_seconds_since_midnight(CLOCK);
    rig.backend.recording = true;
    const MineGrid mines = mines_of_a_run(CLOCK, 10, 10, 25);

    // "1" cuts the first title short and waits for the menu.
    rig.backend.type("1", Millis{500});
    int x = 1;
    int y = 1;
    const std::string keys = flags_on_every_mine(x, y);
    rig.backend.type(keys.substr(0, 1), Millis{3000});
    rig.backend.type_text(keys.substr(1));
    rig.backend.type("x", Millis{1000});
    EXPECT_EQ(rig.game.run_game(), Ending::WON);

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

// What the page is told of the flags counts every flag, to the board's last row and column.
TEST(WholeRun, TheFlagsToldCountEveryFlagToTheBoardsLastRowAndColumn) {
    VirtualBackend backend;
    backend.set_seconds_since_midnight(CLOCK);
    backend.type("1", Millis{500});
    int x = 1;
    int y = 1;
    std::string keys = "\r";
    for (const auto& [to_x, to_y] : {std::pair{10, 1}, std::pair{10, 10}, std::pair{1, 10}})
        keys += moves_to(x, y, to_x, to_y) + "\r";
    keys += "\r";  // the last flag taken away again
    // A key at a time, each shown before the next comes: a status is told with its frame.
    backend.type(keys.substr(0, 1), Millis{3000});
    for (const char key : keys.substr(1)) backend.type(std::string(1, key), Millis{50});
    backend.type(key::plain(key::ESCAPE), Millis{50});
    EXPECT_EQ(run_once(backend), Ending::LEFT);
    std::vector<int> told;
    for (const VirtualBackend::Told& t : backend.statuses)
        if (t.status.phase == GameStatus::Phase::BOARD &&
            (told.empty() || told.back() != t.status.flags))
            told.push_back(t.status.flags);
    EXPECT_EQ(told, (std::vector<int>{0, 1, 2, 3, 4, 3}));
}

TEST(WholeRun, CustomBoardTypedInAndLostOnAMine) {
    GameRig rig;
    rig.backend.set_seconds_since_midnight(CLOCK);
    rig.backend.recording = true;
    const MineGrid mines = mines_of_a_run(CLOCK, 6, 5, 3);

    // After both titles have run their two seconds, each key on its own.
    rig.backend.type("4", Millis{4500});
    for (char c : std::string("5\r6\r3\r")) rig.backend.type(std::string(1, c), Millis{10});
    int x = 1;
    int y = 1;
    const Place mine = first_mine(mines, 6, 5);
    ASSERT_NE(mine.x, 0);
    for (char c : moves_to(x, y, mine.x, mine.y) + " ") {
        rig.backend.type(std::string(1, c), Millis{10});
    }
    rig.backend.type("x", Millis{1000});
    EXPECT_EQ(rig.game.run_game(), Ending::LOST);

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

// Keys for a whole run on the first board, seeded from CLOCK: "1" once both titles
// have run their course, then `play`, then, a second later, the key that ends a wait.
void script_board_one(VirtualBackend& backend, const std::string& play) {
    backend.set_seconds_since_midnight(CLOCK);
    backend.type("1", Millis{4500});
    backend.type_text(play);
    backend.type("x", Millis{1000});
}

std::string flags_on_every_mine() {
    int x = 1;
    int y = 1;
    return flags_on_every_mine(x, y);
}

// The keys that open the first mine of the first board of a CLOCK run.
std::string opening_a_mine() {
    const MineGrid mines = mines_of_a_run(CLOCK, 10, 10, 25);
    int x = 1;
    int y = 1;
    for (int column = 1; column <= 10; ++column) {
        for (int row = 1; row <= 10; ++row) {
            if (mines(column, row) == MINE_MARK) return moves_to(x, y, column, row) + " ";
        }
    }
    ADD_FAILURE() << "a board without mines";
    return {};
}

// A backend on whose behalf the platform ends the run at the first wait with no key
// to come, as a signal or a console too small to show the game would.
class EndingBackend : public VirtualBackend {
public:
    explicit EndingBackend(Ending ending) : ending_(ending) {}
    void read_input(std::deque<Input>& inputs, std::optional<Millis> deadline) override {
        if (!deadline && keys_left() == 0) {
            inputs.push_back(Input::of_end(ending_));
            return;
        }
        VirtualBackend::read_input(inputs, deadline);
    }

private:
    Ending ending_;
};

TEST(RunOnce, EveryEndingComesBackAsItsValue) {
    const std::string escape = key::plain(key::ESCAPE);
    struct Case {
        const char* name;
        std::string menu_key;  // in place of "1"
        std::string play;
        Ending ending;
        bool key_ends_it;  // a last key ends the wait of a win, loss or break
    };
    const std::vector<Case> cases{
        {"every mine flagged", "1", flags_on_every_mine(), Ending::WON, true},
        {"a mine opened", "1", opening_a_mine(), Ending::LOST, true},
        {"Escape in the menu", escape, "", Ending::LEFT, false},
        {"Escape during play", "1", "dd" + escape, Ending::LEFT, false},
        {"Ctrl+C in custom entry", "4", "12" + key::plain(key::CTRL_C), Ending::BROKEN, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualBackend backend;
        backend.set_seconds_since_midnight(CLOCK);
        backend.type(c.menu_key, Millis{4500});
        backend.type_text(c.play);
        if (c.key_ends_it) backend.type("x", Millis{1000});
        EXPECT_EQ(run_once(backend), c.ending);
        EXPECT_EQ(backend.keys_left(), 0U);
    }
}

TEST(RunOnce, WhatTheBackendEndsComesBackAsItsValueAfterTheLastScreenShows) {
    for (const Ending ending : {Ending::INTERRUPTED, Ending::LEFT}) {
        SCOPED_TRACE(static_cast<int>(ending));
        EndingBackend backend(ending);
        backend.type("1", Millis{4500});
        backend.type_text("dd");
        EXPECT_EQ(run_once(backend), ending);
        // Ended in the wait for the key after "dd": the board is up with the cursor moved.
        EXPECT_EQ(backend.shown().row_text(1).substr(0, 15), "     ##########");
        EXPECT_EQ(backend.shown().cell(1, 8).fg, 4);
    }
}

// A backend that an exit signal ends at the last screen, after every key was read: as
// a terminal that takes no output while the signal comes.
class EndingAtTheLastScreen : public VirtualBackend {
public:
    void present(const Screen& screen) override {
        if (keys_left() == 0) {
            ended_ = true;
            return;
        }
        VirtualBackend::present(screen);
    }
    void read_input(std::deque<Input>& inputs, std::optional<Millis> deadline) override {
        if (ended_) {
            inputs.push_back(Input::of_end(Ending::INTERRUPTED));
            return;
        }
        VirtualBackend::read_input(inputs, deadline);
    }

private:
    bool ended_ = false;
};

TEST(RunOnce, AnEndAtTheLastScreenComesBackInsteadOfTheGamesOwn) {
    EndingAtTheLastScreen backend;
    backend.type(key::plain(key::ESCAPE), Millis{4500});
    EXPECT_EQ(run_once(backend), Ending::INTERRUPTED);
    EXPECT_EQ(backend.shown().row_text(1).find("Select your difficulty level"), 23U);
}

// A backend on whose behalf the platform ends the run in its n-th look for keys, whether
// that look waits or not; it counts the looks and presents that come after.
class EndingAtALook : public VirtualBackend {
public:
    explicit EndingAtALook(int n) : n_(n) {}
    void present(const Screen& screen) override {
        if (ended_) ++after_;
        VirtualBackend::present(screen);
    }
    void read_input(std::deque<Input>& inputs, std::optional<Millis> deadline) override {
        if (ended_ || ++looks_ == n_) {
            if (ended_) ++after_;
            ended_ = true;
            inputs.push_back(Input::of_end(Ending::INTERRUPTED));
            return;
        }
        VirtualBackend::read_input(inputs, deadline);
    }
    int looks() const { return looks_; }
    int after() const { return after_; }

private:
    int n_;
    int looks_ = 0;
    int after_ = 0;
    bool ended_ = false;
};

// Wherever the end comes (a title's pause, the menu, each question, Ctrl+C's key, play,
// the wait after a loss or a win), the run stops there with that ending: no loop reads
// on, nothing more is shown.
TEST(RunOnce, AnEndInAnyWaitStopsTheRunThere) {
    const std::string ctrl_c = key::plain(key::CTRL_C);
    struct Case {
        const char* name;
        std::string menu_key;  // in place of "1"
        std::string play;
        Ending own;  // how the run ends when nothing ends it first
    };
    const std::vector<Case> cases{
        {"first board, lost", "1", opening_a_mine(), Ending::LOST},
        {"first board, won", "1", flags_on_every_mine(), Ending::WON},
        {"custom board, left", "4", "5\r6\r3\rdd" + key::plain(key::ESCAPE), Ending::LEFT},
        {"Ctrl+C in custom entry", "4", "12" + ctrl_c, Ending::BROKEN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto script = [&](VirtualBackend& backend) {
            backend.set_seconds_since_midnight(CLOCK);
            backend.type(c.menu_key, Millis{4500});
            backend.type_text(c.play);
            backend.type("x", Millis{1000});
        };
        // Nothing ends it: how many looks the whole run takes.
        EndingAtALook whole(0);
        script(whole);
        ASSERT_EQ(run_once(whole), c.own);
        ASSERT_GT(whole.looks(), 4);
        for (int n = 1; n <= whole.looks(); ++n) {
            SCOPED_TRACE(n);
            EndingAtALook backend(n);
            script(backend);
            EXPECT_EQ(run_once(backend), Ending::INTERRUPTED);
            EXPECT_EQ(backend.looks(), n);
            EXPECT_EQ(backend.after(), 0);
        }
    }
}

TEST(RunOnce, ASecondRunOnTheSameBackendIsAFreshGame) {
    // Alone, the losing run of the first board.
    WatchingBackend alone;
    alone.recording = true;
    script_board_one(alone, opening_a_mine());
    ASSERT_EQ(run_once(alone), Ending::LOST);

    // The same run after a won one: its own title, menu and mines, and no flag or
    // flagged mine of the first game left over.
    WatchingBackend backend;
    script_board_one(backend, flags_on_every_mine());
    ASSERT_EQ(run_once(backend), Ending::WON);
    backend.recording = true;
    script_board_one(backend, opening_a_mine());
    EXPECT_EQ(run_once(backend), Ending::LOST);
    EXPECT_EQ(backend.keys_left(), 0U);

    ASSERT_EQ(backend.presented.size(), alone.presented.size());
    for (std::size_t i = 0; i < alone.presented.size(); ++i) {
        EXPECT_EQ(screen_difference(backend.presented[i], alone.presented[i]), "")
            << "screen " << i;
    }
    EXPECT_TRUE(title_in(backend.presented.front(), 7, false));
}

}  // namespace
}  // namespace qolt::game_test
