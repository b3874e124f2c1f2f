// What a device of a given size shows of the 25 x 80 screen model: which rows,
// or the notice when it is too small, and where the cursor goes at the end.
// Pure: every platform's backend asks it and does its own drawing.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "text/input.h"
#include "text/screen.h"

namespace qolt {

class Viewport {
public:
    // Every board and the menu fit in 23 rows; only the title's blank row, number entry
    // that has scrolled and the like reach row 24, and the view follows them there.
    static constexpr int MIN_COLS = Screen::COLS;
    static constexpr int MIN_ROWS = 23;

    // The size the device reports, in character cells.
    void set_size(int rows, int cols);
    int rows() const { return rows_; }
    int cols() const { return cols_; }
    // Below 80 x 23 only the notice shows, and keys are not handed to the game.
    bool too_small() const { return cols_ < MIN_COLS || rows_ < MIN_ROWS; }
    // The notice's lines, broken at blanks to fit the device's width, as many as its
    // height holds.
    std::vector<std::string> notice() const;
    // Keys and clicks that arrive while the notice shows: nobody sees the game, so they would act
    // blind and are dropped, `arrived` emptied. True when Escape was among them: the way
    // out that the notice offers, and the run should end.
    bool hold_back_keys(std::deque<Input>& arrived) const;

    // Model rows on the device: 25, 24 or 23.
    int rows_shown() const { return rows_shown_; }
    // The model row on the device's top row.
    int first_row() const { return first_row_; }
    // Keeps in sight the lowest row that shows anything and the text cursor while it
    // shows. True when first_row() moved, so that every row on the device changes.
    bool follow(const Screen& screen);

    // The device row (1-based) for the cursor when the game ends: below the last row that
    // shows anything, or below the notice. rows() + 1 means one scroll below the last row.
    int exit_row(const Screen* last) const;

private:
    int rows_ = Screen::ROWS;
    int cols_ = Screen::COLS;
    int rows_shown_ = Screen::ROWS;
    int first_row_ = 1;
};

// The lowest model row that shows anything (a character or a coloured background), 0 for
// none.
int last_used_row(const Screen& screen);

}  // namespace qolt
