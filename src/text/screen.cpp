#include "text/screen.h"

#include <algorithm>
#include <cassert>

#include "text/cp437.h"

namespace qolt {

bool shows_blank(const Cell& cell) { return cp437_to_unicode(cell.ch) == U' '; }

Screen::Screen() { cells_.fill(blank()); }

Cell Screen::blank() const { return Cell{' ', fg_, bg_, blink_}; }

void Screen::clear() {
    cells_.fill(blank());
    cursor_row_ = 1;
    cursor_col_ = 1;
}

void Screen::set_color(int fg, std::optional<int> bg) {
    assert(fg >= 0 && fg <= 31);
    fg = std::clamp(fg, 0, 31);
    fg_ = static_cast<std::uint8_t>(fg % 16);
    blink_ = fg >= 16;
    if (bg) {
        assert(*bg >= 0 && *bg <= 15);
        bg_ = static_cast<std::uint8_t>(std::clamp(*bg, 0, 15) % 8);
    }
}

void Screen::move_cursor(int row, int col) {
    assert(row >= 1 && row <= kRows && col >= 1 && col <= kCols);
    cursor_row_ = std::clamp(row, 1, kRows);
    cursor_col_ = std::clamp(col, 1, kCols);
}

void Screen::move_cursor_past_end(int row) {
    move_cursor(row, kCols);
    cursor_col_ = kCols + 1;
}

void Screen::write(std::string_view text) {
    for (char c : text) {
        if (cursor_col_ > kCols) line_end();
        cells_[index(cursor_row_, cursor_col_)] =
            Cell{static_cast<std::uint8_t>(c), fg_, bg_, blink_};
        ++cursor_col_;
    }
}

void Screen::line_end() {
    cursor_col_ = 1;
    if (cursor_row_ >= kScrollRows) {
        scroll();
        cursor_row_ = kScrollRows;
    } else {
        ++cursor_row_;
    }
}

void Screen::scroll() {
    std::copy(cells_.begin() + kCols, cells_.begin() + kScrollRows * kCols, cells_.begin());
    std::fill(cells_.begin() + (kScrollRows - 1) * kCols, cells_.begin() + kScrollRows * kCols,
              blank());
}

std::size_t Screen::index(int row, int col) {
    assert(row >= 1 && row <= kRows && col >= 1 && col <= kCols);
    return static_cast<std::size_t>((row - 1) * kCols + (col - 1));
}

const Cell& Screen::cell(int row, int col) const { return cells_[index(row, col)]; }

Cell& Screen::cell(int row, int col) { return cells_[index(row, col)]; }

std::string Screen::row_text(int row) const {
    std::string text;
    text.reserve(kCols);
    for (int col = 1; col <= kCols; ++col) text.push_back(static_cast<char>(cell(row, col).ch));
    return text;
}

}  // namespace qolt
