/*
 * Applies one action to the cell under the cursor, changing glyphs in the shown grid while the
 * mine grid is only read. Opening checks for a flag, then for a mine, and only then reveals the
 * cell's row and column. The outcome is the return value, and the cells reached are appended to
 * the caller's list, which is not cleared here.
 */
#include "model/moves.h"

#include <string>

namespace qolt {

// A neighbour count is at most 8, so its last digit is the whole number. MINE_MARK would come out
// as '1', so reveal_cross drops mines first.
char count_glyph(std::int16_t count, char zero_glyph) {
    if (count == 0) return zero_glyph;
    return std::to_string(count).back();
}

bool toggle_flag(GameState& state, const MineGrid& mine_grid, ShownGrid& shown_grid) {
    // A revealed glyph is not kept: flagging and unflagging a revealed cell covers it.
    char& shown = cell_at(shown_grid, state.cursor_x, state.cursor_y);
    shown = shown == GLYPH_FLAG ? GLYPH_HIDDEN : GLYPH_FLAG;
    const bool mine = cell_at(mine_grid, state.cursor_x, state.cursor_y) == MINE_MARK;
    // Only flags on mines are counted, so flags on mine-free cells neither add to a win nor
    // prevent one.
    if (shown == GLYPH_FLAG && mine) state.flagged_mines += 1;
    if (shown == GLYPH_HIDDEN && mine) state.flagged_mines -= 1;
    return static_cast<float>(state.bomb_count) == state.flagged_mines;
}

Opening open_cell(const GameState& state, const MineGrid& mine_grid, ShownGrid& shown_grid,
                  std::vector<BoardPlace>& uncovered) {
    if (cell_at(shown_grid, state.cursor_x, state.cursor_y) == GLYPH_FLAG) return Opening::FLAGGED;
    if (cell_at(mine_grid, state.cursor_x, state.cursor_y) == MINE_MARK) return Opening::MINE;
    reveal_cross(state, mine_grid, shown_grid, uncovered);
    return Opening::UNCOVERED;
}

void reveal_cross(const GameState& state, const MineGrid& mine_grid, ShownGrid& shown_grid,
                  std::vector<BoardPlace>& uncovered) {
    // A flagged mine-free cell loses its flag here; flagged_mines stays right because that flag
    // was never counted.
    auto uncover = [&](float column, float row, char zero_glyph) {
        const std::int16_t content = cell_at(mine_grid, column, row);
        if (content == MINE_MARK) return;
        cell_at(shown_grid, column, row) = count_glyph(content, zero_glyph);
        uncovered.push_back({column, row});
    };
    const float x = state.cursor_x;
    const float y = state.cursor_y;
    // Mines are skipped without ending a sweep. With the cursor at column 3 of 5, the row sweeps
    // visit 1, 2, 3 and then 3, 4, 5.
    for (float k = 1, last = x; k <= last; k += 1) uncover(k, y, GLYPH_EMPTY);
    for (float k = x, last = state.board_width; k <= last; k += 1) uncover(k, y, GLYPH_EMPTY);
    for (float k = 1, last = y; k <= last; k += 1) uncover(x, k, GLYPH_EMPTY);
    // The downward sweep runs last and stores blanks, so the cursor cell of a zero ends blank.
    for (float k = y, last = state.board_height; k <= last; k += 1) uncover(x, k, GLYPH_BLANK);
}

}  // namespace qolt
