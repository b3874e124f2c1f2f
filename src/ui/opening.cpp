#include <string>

#include "text/palette.h"
#include "ui/board_cells.h"
#include "ui/game.h"

namespace qolt {

char count_glyph(std::int16_t count, char zero_glyph) {
    if (count == 0) return zero_glyph;
    return std::to_string(count).back();
}

void Game::open_cell() {
    if (cell_at(shown_grid, state.cursor_x, state.cursor_y) == GLYPH_FLAG) return;
    if (cell_at(mine_grid, state.cursor_x, state.cursor_y) == MINE_MARK) {
        show_all_mines();
    } else {
        reveal_cross();
    }
}

void Game::reveal_cross() {
    auto uncover = [this](float column, float row, char zero_glyph) {
        const std::int16_t content = cell_at(mine_grid, column, row);
        if (content == MINE_MARK) return;
        char& shown = cell_at(shown_grid, column, row);
        shown = count_glyph(content, zero_glyph);
        move_to_cell(console, column, row);
        console.console_print_line(glyph_text(shown));
    };
    const float x = state.cursor_x;
    const float y = state.cursor_y;
    for (float k = 1, last = x; k <= last; k += 1) uncover(k, y, GLYPH_EMPTY);
    for (float k = x, last = state.board_width; k <= last; k += 1) uncover(k, y, GLYPH_EMPTY);
    for (float k = 1, last = y; k <= last; k += 1) uncover(x, k, GLYPH_EMPTY);
    // The downward sweep runs last and stores blanks, so the cursor cell of a zero ends blank.
    for (float k = y, last = state.board_height; k <= last; k += 1) uncover(x, k, GLYPH_BLANK);
}

void Game::show_all_mines() {
    for (float x = 1, last_x = state.board_width; x <= last_x; x += 1) {
        for (float y = 1, last_y = state.board_height; y <= last_y; y += 1) {
            if (cell_at(mine_grid, x, y) != MINE_MARK) continue;
            move_to_cell(console, x, y);
            console.console_set_color(palette::kRed);
            console.console_print_line(glyph_text(GLYPH_MINE));
        }
    }
    console.console_pause(0);
    console.program_exit();
}

}  // namespace qolt
