// Float board positions turned into grid cells and screen places, always
// through to_index.
#pragma once

#include "console/console.h"
#include "model/game_state.h"

namespace qolt {

template <typename T>
T& cell_at(Grid<T>& grid, float x, float y) {
    return grid(to_index(x), to_index(y));
}

// The text cursor onto board cell (x, y): screen row y, column x + COLUMN_OFFSET.
inline void move_to_cell(Console& console, float x, float y) {
    console.move_cursor(to_index(y), to_index(x + static_cast<float>(COLUMN_OFFSET)));
}

}  // namespace qolt
