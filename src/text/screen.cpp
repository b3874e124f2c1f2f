/*
 * Keeps a grid of cells, a cursor and a pen. set_color changes only the pen; write, clear and
 * scroll stamp it into cells, so a colour must be set before the output it is for. write and
 * line_end advance the cursor and scroll once the rows run out.
 */
#include "text/screen.h"

#include <algorithm>
#include <cassert>

namespace qolt {

Screen::Screen() { cells_.fill(blank()); }

Cell Screen::blank() const { return pen_; }

void Screen::clear() {
    cells_.fill(blank());
    cursor_row_ = 1;
    cursor_col_ = 1;
}

void Screen::set_color(int fg, std::optional<int> bg) {
    assert(fg >= 0 && fg <= 31);
    fg = std::clamp(fg, 0, 31);
    pen_.fg = static_cast<std::uint8_t>(fg & 15);
    pen_.blink = fg >= 16;
    if (bg) {
        assert(*bg >= 0 && *bg <= 15);
        pen_.bg = static_cast<std::uint8_t>(std::clamp(*bg, 0, 15) & 7);
    }
}

void Screen::move_cursor(int row, int col) {
    assert(row >= 1 && row <= ROWS && col >= 1 && col <= COLS);
    cursor_row_ = std::clamp(row, 1, ROWS);
    cursor_col_ = std::clamp(col, 1, COLS);
}

void Screen::move_cursor_past_end(int row) {
    // Column 81 would fail move_cursor's range check, so it is set afterwards.
    move_cursor(row, COLS);
    cursor_col_ = COLS + 1;
}

void Screen::write(std::string_view text) {
    for (char c : text) {
        // Wrapping waits for the next character: 80 characters leave the column at 81, and
        // print_line's own line end then moves down one row, not two.
        if (cursor_col_ > COLS) line_end();
        const std::size_t at = index(cursor_row_, cursor_col_);
        cells_[at] = pen_;
        cells_[at].ch = static_cast<std::uint8_t>(c);
        ++cursor_col_;
    }
}

void Screen::line_end() {
    cursor_col_ = 1;
    if (cursor_row_ >= SCROLL_ROWS) {
        scroll();
        cursor_row_ = SCROLL_ROWS;
    } else {
        ++cursor_row_;
    }
}

void Screen::scroll() {
    // The ranges overlap, which std::copy allows because the destination starts before the source.
    std::copy(cells_.begin() + COLS, cells_.begin() + SCROLL_ROWS * COLS, cells_.begin());
    std::fill(cells_.begin() + (SCROLL_ROWS - 1) * COLS, cells_.begin() + SCROLL_ROWS * COLS,
              blank());
}

std::string Screen::row_text(int row) const {
    std::string text;
    text.reserve(COLS);
    for (int col = 1; col <= COLS; ++col) text.push_back(static_cast<char>(cell(row, col).ch));
    return text;
}

}  // namespace qolt
