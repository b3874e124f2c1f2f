// Screen model to terminal bytes: remembers what the terminal shows and
// writes only what differs, with the cheapest cursor motion and colour change.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "console/screen.h"

namespace qolt {

// Whether the cell shows as an empty space, so that only its background is seen.
bool shows_blank(const Cell& cell);

class ScreenEncoder {
public:
    explicit ScreenEncoder(bool utf8 = true) : utf8_(utf8) {}

    // Without UTF-8 the terminal gets ASCII only: 219 as a reverse-video blank, other
    // characters beyond ASCII as '?'.
    void set_utf8(bool utf8);
    // `rows_shown` is 25, or 24 on a terminal of 24 rows (row 25 is then never written);
    // on a terminal wider than the area, writing column 80 leaves the cursor on column 81.
    // Any change forgets what the terminal shows.
    void set_geometry(int rows_shown, bool wider_than_area);
    int rows_shown() const { return rows_shown_; }

    // Appends to `out` the bytes that bring the terminal from what it shows to `target`.
    void encode(const Screen& target, std::string& out);
    // Forgets the cells, colours, cursor position and cursor visibility, so that the
    // next encode repaints the whole area.
    void invalidate();

private:
    // Colours and attributes the terminal writes with.
    struct Pen {
        std::uint8_t fg = 7;
        std::uint8_t bg = 0;
        bool blink = false;
        bool reverse = false;
        friend bool operator==(const Pen&, const Pen&) = default;
    };

    // Bytes that show `cell`'s character (with the pen that `pen_for` gives).
    void append_glyph(const Cell& cell, std::string& out) const;
    std::size_t glyph_size(const Cell& cell) const;
    // The pen nearest to `from` that shows `cell` as the model has it.
    Pen pen_for(const Cell& cell, const Pen& from) const;
    bool pen_shows(const Pen& pen, const Cell& cell) const;
    // Whether the terminal, showing `shown`, already looks like `wanted`.
    bool looks_same(const Cell& was, const Cell& wanted) const;
    void append_sgr(const Pen& to, std::string& out) const;
    // The cheapest bytes from the known cursor position to (row, col), given the pen
    // that would rewrite unchanged cells on the way.
    std::string motion(int row, int col, const Pen& pen, const Screen& target) const;
    std::string horizontal(int row, int from_col, int to_col, const Pen& pen,
                           const Screen& target) const;
    void write_cell(int row, int col, const Screen& target, std::string& out);

    Cell& shown(int row, int col) {
        return shown_[static_cast<std::size_t>((row - 1) * Screen::kCols + (col - 1))];
    }
    const Cell& shown(int row, int col) const {
        return shown_[static_cast<std::size_t>((row - 1) * Screen::kCols + (col - 1))];
    }

    bool utf8_;
    int rows_shown_ = Screen::kRows;
    bool wider_than_area_ = false;

    std::array<Cell, Screen::kRows * Screen::kCols> shown_{};
    bool cells_known_ = false;
    Pen pen_;
    bool pen_known_ = false;
    int cursor_row_ = 1;
    int cursor_col_ = 1;  // 81 only on a wider terminal, after column 80 was written
    bool cursor_known_ = false;
    enum class Visibility { kUnknown, kHidden, kVisible } visibility_ = Visibility::kUnknown;
};

}  // namespace qolt
