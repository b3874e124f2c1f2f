/*
 * Paints the board on the console and keeps the console's status in step with it. draw_board comes
 * first: it clears the screen, prints a covered board and puts the cursor on cell (1, 1), but
 * colours nothing red. redraw_cursor then marks the cursor, repainting just the cell left and the
 * cell entered from shown_grid. count_flags prints nothing and takes its number from the same
 * grid.
 */
#include <algorithm>
#include <cstddef>
#include <span>

#include "text/palette.h"
#include "ui/board_cells.h"
#include "ui/game.h"

namespace qolt {

void Game::draw_board() {
    console.clear();
    console.set_color(palette::WHITE, palette::BLACK);
    for (float x = 1, last_x = state.board_width; x <= last_x; x += 1) {
        for (float y = 1, last_y = state.board_height; y <= last_y; y += 1) {
            move_to_cell(console, x, y);
            console.print_line(glyph_text(GLYPH_HIDDEN));
        }
    }
    // The previous place is reset too, so that the next redraw_cursor repaints a cell of this
    // board and not a place left from an earlier one.
    state.cursor_x = 1;
    state.cursor_y = 1;
    state.prev_x = 1;
    state.prev_y = 1;
    GameStatus& status = console.status();
    status.phase = GameStatus::Phase::BOARD;
    status.board_width = to_index(state.board_width);
    status.board_height = to_index(state.board_height);
    status.board_row = 1;
    status.board_col = 1 + COLUMN_OFFSET;
    status.flags = 0;
}

void Game::redraw_cursor() {
    // Left cell first: when the cursor has not moved, the same cell ends red.
    console.set_color(palette::WHITE, palette::BLACK);
    move_to_cell(console, state.prev_x, state.prev_y);
    console.print_line(glyph_text(cell_at(shown_grid, state.prev_x, state.prev_y)));
    move_to_cell(console, state.cursor_x, state.cursor_y);
    console.set_color(palette::RED);
    console.print_line(glyph_text(cell_at(shown_grid, state.cursor_x, state.cursor_y)));
    console.set_color(palette::WHITE);
    // The cell now red is the one the next call turns white.
    state.prev_x = state.cursor_x;
    state.prev_y = state.cursor_y;
    console.status().cursor_x = to_index(state.cursor_x);
    console.status().cursor_y = to_index(state.cursor_y);
}

void Game::count_flags() {
    // The board's positions, 1, 2, ... up to its size, are whole floats, each the index of
    // its cell: counted over the indices, without rounding each position again.
    const int last_x =
        static_cast<int>(std::min(state.board_width, static_cast<float>(shown_grid.last_x())));
    const int last_y =
        static_cast<int>(std::min(state.board_height, static_cast<float>(shown_grid.last_y())));
    std::ptrdiff_t flags = 0;
    for (int y = 1; y <= last_y; ++y) {
        // Positions start at 1, so index 0 is skipped: a board 10 wide counts indices 1 to 10. The
        // caps above keep the span inside the grid's row.
        const std::span<const char> row =
            shown_grid.row(y).subspan(1, static_cast<std::size_t>(last_x));
        flags += std::count(row.begin(), row.end(), GLYPH_FLAG);
    }
    console.status().flags = static_cast<int>(flags);
}

}  // namespace qolt
