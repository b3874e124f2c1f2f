// The screen model as a console of character cells holds it: one UTF-16 character
// and one PC attribute byte (foreground | background << 4) per cell. Remembers what
// the console shows, so that only cells that changed are written.
#pragma once

#include <cstdint>
#include <vector>

#include "text/screen.h"

namespace qolt {

struct ConsoleCell {
    char16_t ch = u' ';
    std::uint16_t attributes = 0x07;
    friend bool operator==(const ConsoleCell&, const ConsoleCell&) = default;
};

// How the console shows `cell`. The console has no blinking (its attribute bit 7 is a
// bright background), so a blinking cell is drawn in its background colour while
// `blink_hidden`. A full block that does not blink is a blank on the block's colour.
ConsoleCell console_cell(const Cell& cell, bool blink_hidden);

// Whether any of the model's rows first_row .. first_row + rows - 1 has a blinking cell
// that can be seen.
bool shows_blinking(const Screen& screen, int first_row, int rows);

// A rectangle of the image's cells, its edges included, counted from 0.
struct CellRect {
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
    int cells() const { return width() * height(); }
    friend bool operator==(const CellRect&, const CellRect&) = default;
};

class CellImage {
public:
    // `rows` rows of the model, from `first_row`, in the console's cells. What the
    // console shows is unknown again.
    void reset(int rows, int first_row);
    int rows() const { return rows_; }
    // Forgets what the console shows: the next update writes every cell.
    void invalidate() { known_ = false; }

    // A change of more runs of cells than this is written as one rectangle around them
    // all: one call instead of many, and the console never shows half of it.
    static constexpr std::size_t MAX_RUNS = 4;

    // Brings the image to `screen` (blinking cells hidden or not) and returns what to
    // write of it: each run of cells that differs from what the console shows, or the
    // rectangle around them. The console is then taken to show the image.
    std::vector<CellRect> update(const Screen& screen, bool blink_hidden);
    // The cells of the image, row by row, 80 to a row: the buffer to write runs from.
    const std::vector<ConsoleCell>& cells() const { return cells_; }

private:
    int rows_ = Screen::ROWS;
    int first_row_ = 1;
    bool known_ = false;
    std::vector<ConsoleCell> cells_;
    std::vector<ConsoleCell> shown_;
};

}  // namespace qolt
