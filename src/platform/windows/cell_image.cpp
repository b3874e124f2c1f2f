/*
 * Turns the screen model into console cells and works out which of them have to be written again.
 * The update converts each cell, compares it with the copy kept from the previous update and
 * gathers differences into runs within a row. A reset must come before the first update, because
 * it sizes both buffers.
 */
#include "platform/windows/cell_image.h"

#include <algorithm>

#include "text/cp437.h"

namespace qolt {

namespace {
constexpr std::uint8_t FULL_BLOCK = 219;
}  // namespace

ConsoleCell console_cell(const Cell& cell, bool blink_hidden) {
    // The console's font decides how a block glyph fills its cell, and many leave gaps: a
    // blank on the block's colour, any of the sixteen, is solid in all of them. A blinking
    // block keeps its glyph, for a blank cannot blink.
    if (cell.ch == FULL_BLOCK && !cell.blink) {
        // Foreground and background are the same colour: 12 gives 0xCC.
        return {u' ', static_cast<std::uint16_t>((cell.fg & 0x0FU) << 4 | (cell.fg & 0x0FU))};
    }
    const auto glyph = cell.ch == 0 ? u' ' : static_cast<char16_t>(cp437_to_unicode(cell.ch));
    const auto fg = static_cast<std::uint16_t>(cell.blink && blink_hidden ? cell.bg : cell.fg);
    // Three background bits keep attribute bit 7 clear here; only the solid block above can set
    // it.
    return {glyph, static_cast<std::uint16_t>((fg & 0x0FU) | ((cell.bg & 0x07U) << 4))};
}

bool shows_blinking(const Screen& screen, int first_row, int rows) {
    for (int row = first_row; row < first_row + rows && row <= Screen::ROWS; ++row) {
        for (int col = 1; col <= Screen::COLS; ++col) {
            const Cell& cell = screen.cell(row, col);
            // Blank cells and those with equal colours look the same in both phases, so they don't
            // count.
            if (cell.blink && !shows_blank(cell) && cell.fg != cell.bg) return true;
        }
    }
    return false;
}

void CellImage::reset(int rows, int first_row) {
    rows_ = rows;
    first_row_ = first_row;
    const auto size = static_cast<std::size_t>(rows * Screen::COLS);
    cells_.assign(size, ConsoleCell{});
    shown_.assign(size, ConsoleCell{});
    known_ = false;
}

std::vector<CellRect> CellImage::update(const Screen& screen, bool blink_hidden) {
    std::vector<CellRect> runs;
    for (int row = 0; row < rows_; ++row) {
        const int model_row = first_row_ + row;
        int run_start = -1;
        // One step past the last column, where nothing counts as changed, closes a run that
        // reaches the right edge.
        for (int col = 0; col <= Screen::COLS; ++col) {
            bool changed = false;
            if (col < Screen::COLS) {
                const auto at = static_cast<std::size_t>(row * Screen::COLS + col);
                cells_[at] = console_cell(screen.cell(model_row, col + 1), blink_hidden);
                changed = !known_ || cells_[at] != shown_[at];
                shown_[at] = cells_[at];
            }
            if (changed && run_start < 0) run_start = col;
            if (!changed && run_start >= 0) {
                runs.push_back({row, run_start, row, col - 1});
                run_start = -1;
            }
        }
    }
    known_ = true;
    if (runs.size() <= MAX_RUNS) return runs;
    // Runs are in row order, so the first has the top and the last the bottom; only the sides need
    // comparing.
    CellRect around = runs.front();
    for (const CellRect& run : runs) {
        around.left = std::min(around.left, run.left);
        around.right = std::max(around.right, run.right);
    }
    around.bottom = runs.back().bottom;
    return {around};
}

}  // namespace qolt
