#include "model/minefield.h"

namespace qolt {

namespace {

// 1 when the guard holds and the neighbour (x, y) holds a mine.
float mine_counted(MineGrid& grid, bool guard, float x, float y) {
    return guard && cell_at(grid, x, y) == MINE_MARK ? 1.0F : 0.0F;
}

}  // namespace

void generate_minefield(const GameState& state, Random& random, MineGrid& mine_grid,
                        ShownGrid& shown_grid) {
    mine_grid = MineGrid(to_index(state.board_width + 1), to_index(state.board_height + 1), 0);
    shown_grid = ShownGrid(to_index(state.board_width), to_index(state.board_height), '\0');
    for (float x = 1, last_x = state.board_width; x <= last_x; x += 1) {
        for (float y = 1, last_y = state.board_height; y <= last_y; y += 1) {
            cell_at(mine_grid, x, y) = 0;
            cell_at(shown_grid, x, y) = GLYPH_HIDDEN;
        }
    }
    place_mines(state, random, mine_grid);
    count_neighbours(state, mine_grid);
}

void place_mines(const GameState& state, Random& random, MineGrid& mine_grid) {
    // Rounding the draws (not cutting them down) gives the last column and row
    // half a stretch each and column and row 0 the other halves, which are void.
    for (float placed = 1, last = static_cast<float>(state.bomb_count); placed <= last;
         placed += 1) {
        for (;;) {
            const std::int16_t column = drawn_index(random.unit(), state.board_width);
            const std::int16_t row = drawn_index(random.unit(), state.board_height);
            const bool on_board = column >= 1 && static_cast<float>(column) <= state.board_width &&
                                  row >= 1 && static_cast<float>(row) <= state.board_height;
            if (on_board && mine_grid(column, row) == 0) {
                mine_grid(column, row) = MINE_MARK;
                break;
            }
        }
    }
}

void count_neighbours(const GameState& state, MineGrid& mine_grid) {
    const float width = state.board_width;
    const float height = state.board_height;
    for (float x = 1, last_x = width; x <= last_x; x += 1) {
        for (float y = 1, last_y = height; y <= last_y; y += 1) {
            if (cell_at(mine_grid, x, y) == MINE_MARK) continue;
            // The guards, not the border's zeros, keep cells off the board out of the count.
            float tally = 0;
            tally += mine_counted(mine_grid, x > 1 && y > 1, x - 1, y - 1);
            tally += mine_counted(mine_grid, x > 1, x - 1, y);
            tally += mine_counted(mine_grid, x < width, x + 1, y);
            tally += mine_counted(mine_grid, y > 1, x, y - 1);
            tally += mine_counted(mine_grid, y < height, x, y + 1);
            tally += mine_counted(mine_grid, x > 1 && y < height, x - 1, y + 1);
            tally += mine_counted(mine_grid, x < width && y < height, x + 1, y + 1);
            tally += mine_counted(mine_grid, x < width && y > 1, x + 1, y - 1);
            cell_at(mine_grid, x, y) = to_index(tally);
        }
    }
}

}  // namespace qolt
