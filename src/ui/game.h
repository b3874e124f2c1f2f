// The game: one object that owns the run's state and grids and draws on one
// console. Its operations work on the state directly; those that can end the
// run say how it ended.
#pragma once

#include <cstdint>
#include <optional>

#include "console/console.h"
#include "model/game_state.h"
#include "model/minefield.h"
#include "model/moves.h"
#include "model/random.h"
#include "ui/difficulty.h"
#include "ui/title.h"

namespace qolt {

class Game {
public:
    explicit Game(Console& game_console)
        : console(game_console), title(game_console), difficulty(game_console) {}

    // From the title to the end of one game.
    Ending run_game();

    void random_seed_from_clock() {
        random.seed(static_cast<std::uint32_t>(console.seconds_since_midnight()));
    }
    void generate_minefield() { qolt::generate_minefield(state, random, mine_grid, shown_grid); }

    void draw_board();
    void redraw_cursor();
    // Tells the console how many cells show a flag.
    void count_flags();

    // Plays until the game is won, lost or left.
    Ending run_key_loop();
    // Reads keys and clicks until one acts (a move, a flag, an opening, Escape) or the
    // run ends from outside; how the game ended, if that input or the end ended it.
    std::optional<Ending> act_on_next_input();
    // Flags or unflags the cursor cell; WON when that flagged the last mine.
    std::optional<Ending> toggle_flag();
    void announce_win();

    // Opens the cursor cell; LOST when it held a mine.
    std::optional<Ending> open_cell();
    void show_all_mines();

    Console& console;
    GameState state;
    MineGrid mine_grid;
    ShownGrid shown_grid;
    Random random;
    TitleScreen title;
    DifficultyMenu difficulty;
};

}  // namespace qolt
