// The rules of a move on the board: what flagging or opening the cursor cell
// does to the grids and how it ends the game. They decide; drawing is the
// screens' business.
#pragma once

#include <cstdint>
#include <vector>

#include "model/game_state.h"

namespace qolt {

// What a revealed mine-free cell shows: the zero glyph for 0, otherwise the
// last digit of the count.
char count_glyph(std::int16_t count, char zero_glyph);

// A board cell, in the game's float positions.
struct BoardPlace {
    float x;
    float y;
    friend bool operator==(const BoardPlace&, const BoardPlace&) = default;
};

// Flags the cursor cell, or takes its flag away, keeping flagged_mines. True
// when as many mines are flagged as there are mines: the game is won.
bool toggle_flag(GameState& state, const MineGrid& mine_grid, ShownGrid& shown_grid);

enum class Opening {
    FLAGGED,    // a flag covers the cell: nothing happens
    MINE,       // the game is lost
    UNCOVERED,  // the cross of cells through the cursor is uncovered
};

// Opens the cursor cell: nothing under a flag, the game lost on a mine, otherwise the
// cross revealed.
Opening open_cell(const GameState& state, const MineGrid& mine_grid, ShownGrid& shown_grid,
                  std::vector<BoardPlace>& uncovered);

// Uncovers every mine-free cell of the cursor's row and column in four sweeps (the row
// leftwards and rightwards of the cursor, the column above and below it, each from its
// low end). `uncovered` gets every cell the sweeps reached, in their order, a cell as
// often as it was reached.
void reveal_cross(const GameState& state, const MineGrid& mine_grid, ShownGrid& shown_grid,
                  std::vector<BoardPlace>& uncovered);

}  // namespace qolt
