/*
 * Works out which rows of the screen model fit a device: set_size() and follow() keep first_row_
 * between 1 and the last start that still fills the view, and exit_row() relies on that to stay
 * inside the model.
 */
#include "console/terminal_view.h"

#include <algorithm>

#include "console/encoder.h"

namespace qolt {

void TerminalView::set_size(int rows, int cols) {
    rows_ = rows;
    cols_ = cols;
    first_row_ = std::clamp(first_row_, 1, Screen::kRows - rows_shown() + 1);
}

std::vector<std::string> TerminalView::notice() const {
    std::string text = "qolt needs a terminal of at least " + std::to_string(kMinCols) + " x " +
                       std::to_string(kMinRows) + " (now " + std::to_string(cols_) + " x " +
                       std::to_string(rows_) + ")";
    // A negative width counts as 0, since the cast to an unsigned size would otherwise make it
    // huge and leave the text uncut.
    text.resize(std::min(text.size(), static_cast<std::size_t>(std::max(cols_, 0))));
    return {text};
}

int TerminalView::rows_shown() const { return std::clamp(rows_, kMinRows, Screen::kRows); }

bool TerminalView::follow(const Screen& screen) {
    const int before = first_row_;
    const int shown = rows_shown();
    const int row = screen.cursor_row();
    if (row < first_row_) first_row_ = row;
    // With 23 rows shown and the cursor on row 25, the view starts at 25 - 23 + 1 = 3 and ends
    // exactly on the cursor.
    if (row > first_row_ + shown - 1) first_row_ = row - shown + 1;
    first_row_ = std::clamp(first_row_, 1, Screen::kRows - shown + 1);
    return first_row_ != before;
}

int TerminalView::exit_row(const Screen& last) const {
    if (too_small()) return static_cast<int>(notice().size()) + 1;
    const int shown = rows_shown();
    for (int device_row = shown; device_row >= 1; --device_row) {
        const int row = first_row_ + device_row - 1;
        for (int col = 1; col <= Screen::kCols; ++col) {
            const Cell& cell = last.cell(row, col);
            // A blank cell with a coloured background still counts as shown.
            if (!shows_blank(cell) || cell.bg != 0) return device_row + 1;
        }
    }
    return 1;
}

}  // namespace qolt
