// What a device of a given size shows of the 25 x 80 screen model. Pure: the
// backends ask it and do the I/O themselves.
#pragma once

#include <string>
#include <vector>

#include "console/screen.h"

namespace qolt {

class TerminalView {
public:
    static constexpr int kMinCols = 80;
    static constexpr int kMinRows = 23;

    // The size the device reports, in character cells.
    void set_size(int rows, int cols);
    int rows() const { return rows_; }
    int cols() const { return cols_; }
    // Below 80 x 23 only the notice shows, and keys are dropped.
    bool too_small() const { return cols_ < kMinCols || rows_ < kMinRows; }
    // The notice's lines, each cut to the device's width.
    std::vector<std::string> notice() const;
    // Model rows on the device: 25, 24 or 23.
    int rows_shown() const;
    // The model row shown on the device's top row.
    int first_row() const { return first_row_; }
    // After a change of the model: keeps the text cursor's row in sight when rows are
    // hidden. True when first_row() moved, so the whole view must be redrawn.
    bool follow(const Screen& screen);
    // The device row (1-based) where the cursor goes when the game ends: below the
    // last row that shows anything; rows() + 1 means "scroll once".
    int exit_row(const Screen& last) const;

private:
    int rows_ = Screen::kRows;
    int cols_ = Screen::kCols;
    int first_row_ = 1;
};

}  // namespace qolt
