/*
 * Paints the whole covered board once, then keeps the red cursor cell current by repainting at
 * most two cells. The methods share the cursor and previous positions in state: draw_board resets
 * both to (1, 1), and redraw_cursor brings the previous one up to the cursor.
 */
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
    state.cursor_x = 1;
    state.cursor_y = 1;
    state.prev_x = 1;
    state.prev_y = 1;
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
    // Kept for the next call, which turns this cell white once the cursor has moved on.
    state.prev_x = state.cursor_x;
    state.prev_y = state.cursor_y;
}

}  // namespace qolt
