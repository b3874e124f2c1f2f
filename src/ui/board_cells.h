// Float board positions turned into grid cells and screen places, always
// through to_index.
#pragma once

#include <optional>

#include "console/console.h"
#include "model/game_state.h"
#include "model/moves.h"

namespace qolt {

template <typename T>
T& cell_at(Grid<T>& grid, float x, float y) {
    return grid(to_index(x), to_index(y));
}

// The text cursor onto board cell (x, y): screen row y, column x + COLUMN_OFFSET.
inline void move_to_cell(Console& console, float x, float y) {
    console.move_cursor(to_index(y), to_index(x + static_cast<float>(COLUMN_OFFSET)));
}

// The board cell shown at screen row `row`, column `col`; nothing beside the board.
inline std::optional<BoardPlace> board_place_at(const GameState& state, int row, int col) {
    const auto x = static_cast<float>(col - COLUMN_OFFSET);
    const auto y = static_cast<float>(row);
    if (x < 1 || x > state.board_width || y < 1 || y > state.board_height) return std::nullopt;
    return BoardPlace{x, y};
}

}  // namespace qolt
