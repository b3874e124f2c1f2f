// Laying out a minefield: the grids of a board, its mines drawn at random and
// each mine-free cell's count of neighbouring mines.
#pragma once

#include "model/game_state.h"
#include "model/random.h"

namespace qolt {

// Fresh grids for the board of `state`, every cell covered, with bomb_count
// mines laid and every count made.
void generate_minefield(const GameState& state, Random& random, MineGrid& mine_grid,
                        ShownGrid& shown_grid);
// bomb_count mines on cells of the board that hold none yet.
void place_mines(const GameState& state, Random& random, MineGrid& mine_grid);
// Every mine-free cell of the board gets its count of neighbouring mines.
void count_neighbours(const GameState& state, MineGrid& mine_grid);

}  // namespace qolt
