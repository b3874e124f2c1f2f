// The game: one object that owns the run's state and grids and draws on one
// console. Its operations take nothing and return nothing; they work on the
// state directly, as the rest of the program expects.
#pragma once

#include <cstdint>

#include "console/console.h"
#include "model/game_state.h"
#include "model/random.h"
#include "ui/difficulty.h"
#include "ui/title.h"

namespace qolt {

// What a revealed mine-free cell shows: the zero glyph for 0, otherwise the
// last digit of the count.
char count_glyph(std::int16_t count, char zero_glyph);

class Game {
public:
    explicit Game(Console& game_console)
        : console(game_console), title(game_console), difficulty(game_console, state) {}

    [[noreturn]] void run_game();

    void random_seed_from_clock() {
        random.seed(static_cast<std::uint32_t>(console.seconds_since_midnight()));
    }
    float random_unit() { return random.unit(); }

    void generate_minefield();
    void place_mines();
    void count_neighbours();

    void draw_board();
    void redraw_cursor();

    [[noreturn]] void run_key_loop();
    void toggle_flag();
    [[noreturn]] void announce_win();

    void open_cell();
    void reveal_cross();
    [[noreturn]] void show_all_mines();

    Console& console;
    GameState state;
    MineGrid mine_grid;
    ShownGrid shown_grid;
    Random random;
    TitleScreen title;
    DifficultyMenu difficulty;
};

}  // namespace qolt
