// Boards laid out from rows of text, for the tests of the model and of the game.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "model/game_state.h"
#include "model/minefield.h"
#include "model/random.h"

namespace qolt {

// One text per board row, top row first: '*' is a mine, any other character a mine-free
// cell. The state takes the board's size, and bomb_count the number of mines; the grids
// are made afresh, covered, and every count is made.
inline void lay_out_board(GameState& state, MineGrid& mine_grid, ShownGrid& shown_grid,
                          const std::vector<std::string_view>& rows) {
    state.board_height = static_cast<float>(rows.size());
    state.board_width = static_cast<float>(rows.begin()->size());
    state.bomb_count = 0;
    Random unused;
    generate_minefield(state, unused, mine_grid, shown_grid);
    std::int16_t mines = 0;
    int y = 1;
    for (std::string_view row : rows) {
        for (int x = 1; x <= static_cast<int>(row.size()); ++x) {
            if (row[static_cast<std::size_t>(x - 1)] != '*') continue;
            mine_grid(x, y) = MINE_MARK;
            ++mines;
        }
        ++y;
    }
    state.bomb_count = mines;
    count_neighbours(state, mine_grid);
}

}  // namespace qolt
