// The text screen as plain data: 25 rows of 80 cells, a text cursor and the
// colours in effect. No I/O; the backends show it.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "text/palette.h"

namespace qolt {

// Two bytes: the character, and both colours with the blink in one. Every copy of the screen
// (the model, what the terminal shows) is 4 kB, and rows compare as plain memory.
struct Cell {
    std::uint8_t ch = ' ';                 // code page 437
    std::uint8_t fg : 4 = palette::GREY;   // 0-15
    std::uint8_t bg : 3 = palette::BLACK;  // 0-7
    bool blink : 1 = false;

    // As two bytes at once: every bit of the two is a field's.
    [[gnu::always_inline]] friend bool operator==(const Cell& a, const Cell& b) {
        std::uint16_t x = 0;
        std::uint16_t y = 0;
        std::memcpy(&x, &a, sizeof x);
        std::memcpy(&y, &b, sizeof y);
        return x == y;
    }
};
static_assert(sizeof(Cell) == 2);

// Whether the cell shows as an empty space, so that only its background is seen: the
// space, and character 0, whose code page 437 glyph is a space too. The encoder asks this
// of every changed cell, so it is inline even where the build is made small.
[[gnu::always_inline]] inline bool shows_blank(const Cell& cell) {
    return cell.ch == ' ' || cell.ch == 0;
}

class Screen {
public:
    static constexpr int ROWS = 25;
    static constexpr int COLS = 80;
    // Rows 1 to SCROLL_ROWS scroll; the last row never does.
    static constexpr int SCROLL_ROWS = 24;

    Screen();

    // Every cell blank in the current colours, cursor at row 1, column 1.
    void clear();
    // fg 0-31 (16-31 blink), bg 0-15 taken modulo 8; no bg keeps the one in effect.
    void set_color(int fg, std::optional<int> bg = std::nullopt);
    // row 1-25, column 1-80.
    void move_cursor(int row, int col);
    // The cursor just past column 80 of `row`, where writing in column 80 leaves it.
    void move_cursor_past_end(int row);
    // Characters at the cursor in the current colours; a character that would
    // go past column 80 goes on at the next row, as a text console does.
    void write(std::string_view text);
    // Cursor to column 1 of the next row; from row 24 or 25 rows 1-24 scroll
    // up one instead and the cursor lands on row 24.
    void line_end();
    void print_line(std::string_view text) {
        write(text);
        line_end();
    }

    const Cell& cell(int row, int col) const { return cells_[index(row, col)]; }
    Cell& cell(int row, int col) { return cells_[index(row, col)]; }
    // The 80 cells of `row`, in order.
    std::span<const Cell, COLS> row_cells(int row) const {
        return std::span<const Cell, COLS>(&cells_[index(row, 1)], COLS);
    }
    int cursor_row() const { return cursor_row_; }
    // 81 after a character was written in column 80: past the row's end.
    int cursor_col() const { return cursor_col_; }
    bool cursor_visible() const { return cursor_visible_; }
    void set_cursor_visible(bool visible) { cursor_visible_ = visible; }

    int foreground() const { return pen_.fg; }
    int background() const { return pen_.bg; }
    bool blinking() const { return pen_.blink; }

    // The characters of one row, for tests and diagnostics.
    std::string row_text(int row) const;
    // Scrolls rows 1-24 up one and blanks row 24 in the current colours.
    void scroll();

private:
    Cell blank() const;
    static std::size_t index(int row, int col) {
        assert(row >= 1 && row <= ROWS && col >= 1 && col <= COLS);
        return static_cast<std::size_t>((row - 1) * COLS + (col - 1));
    }

    std::array<Cell, ROWS * COLS> cells_{};
    int cursor_row_ = 1;
    int cursor_col_ = 1;
    bool cursor_visible_ = false;
    Cell pen_;  // a blank in the colours in effect
};

}  // namespace qolt
