// Moving the cursor for the fewest bytes: absolute, relative, by control characters, or
// by writing over the cells on the way when they already have the pen in effect.
#pragma once

#include <string>

#include "ansi/encoder_setup.h"
#include "ansi/glyphs.h"
#include "ansi/sequences.h"
#include "text/screen.h"

namespace qolt {

// What the encoder knows of the terminal between two cells.
struct TerminalState {
    Pen pen;
    bool pen_known = false;
    int row = 1;
    int col = 1;  // 81 only on a wider terminal, after column 80 was written
    bool cursor_known = false;

    const Pen* known_pen() const { return pen_known ? &pen : nullptr; }
    friend bool operator==(const TerminalState&, const TerminalState&) = default;
};

class Motion {
public:
    Motion(const EncoderSetup& setup, const GlyphRules& glyphs) : setup_(setup), glyphs_(glyphs) {}

    // The cheapest motion from the state's cursor to (row, col), given the pen that
    // would rewrite cells on the way: its size, and its bytes appended to `out` unless that
    // is null.
    std::size_t to(const TerminalState& state, int row, int col, const Pen& pen,
                   const Screen& target, std::string* out) const;
    std::size_t horizontal(int row, int from_col, int to_col, const Pen& pen, bool pen_known,
                           const Screen& target, std::string* out) const;
    std::size_t vertical(int from_row, int to_row, std::string* out) const;
    // The size of the cheapest motion by counts alone, without writing over the cells on
    // the way; for comparing orders quickly.
    std::size_t size_to(const TerminalState& state, int row, int col, const Screen& target) const;
    // Colour change and motion to (row, col) in the cheaper order; the state takes `need`.
    void move_with_pen(TerminalState& state, int row, int col, const Pen& need,
                       const Screen& target, std::string& out) const;
    // Where the cursor is after a character written in `col`.
    void after_glyph(TerminalState& state, int col) const {
        state.col = col < Screen::COLS || setup_.wider_than_area ? col + 1 : col;
    }

private:
    // The size of writing the cells from `from_col` up to `to_col` over again with `pen`,
    // when that pen shows them all and it is under `below`; 0 otherwise.
    std::size_t over_size(int row, int from_col, int to_col, const Pen& pen, const Screen& target,
                          std::size_t below) const;

    const EncoderSetup& setup_;
    const GlyphRules& glyphs_;
};

}  // namespace qolt
