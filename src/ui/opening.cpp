#include <optional>
#include <vector>

#include "text/palette.h"
#include "ui/board_cells.h"
#include "ui/clicks.h"
#include "ui/game.h"

namespace qolt {

std::optional<Ending> Game::open_cell() {
    std::vector<BoardPlace> uncovered;
    // A cross uncovers at most a row and a column.
    uncovered.reserve(static_cast<std::size_t>(state.board_width + state.board_height));
    switch (qolt::open_cell(state, mine_grid, shown_grid, uncovered)) {
    case Opening::FLAGGED: return std::nullopt;
    case Opening::MINE: show_all_mines(); return Ending::LOST;
    case Opening::UNCOVERED: break;
    }
    // In the sweeps' order, so that the text cursor ends where the last one left it.
    for (const BoardPlace& place : uncovered) {
        move_to_cell(console, place.x, place.y);
        console.print_line(glyph_text(cell_at(shown_grid, place.x, place.y)));
    }
    // The cross opens flagged cells that hold no mine too.
    count_flags();
    return std::nullopt;
}

void Game::show_all_mines() {
    for (float x = 1, last_x = state.board_width; x <= last_x; x += 1) {
        for (float y = 1, last_y = state.board_height; y <= last_y; y += 1) {
            if (cell_at(mine_grid, x, y) != MINE_MARK) continue;
            move_to_cell(console, x, y);
            console.set_color(palette::RED);
            console.print_line(glyph_text(GLYPH_MINE));
        }
    }
    console.status().phase = GameStatus::Phase::ENDED;
    console.status().ending = Ending::LOST;
    // Should the run end meanwhile, the console has kept how.
    pause_to_choose(console, 0);
}

}  // namespace qolt
