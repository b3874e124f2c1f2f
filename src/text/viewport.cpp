/*
 * Works out which slice of the 25-row model a device shows, and the text that replaces it when the
 * device is too small. set_size fixes how many rows are shown and pulls first_row_ back into
 * range; follow then moves first_row_ to suit a screen. exit_row reads both, so its answer holds
 * for the view as last followed, and it shares with follow last_used_row's idea of an occupied
 * row.
 */
#include "text/viewport.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "text/keys.h"

namespace qolt {

void Viewport::set_size(int rows, int cols) {
    rows_ = rows;
    cols_ = cols;
    // Stays within 23 to 25 even when the device does not: 22 rows give 23, 50 give 25, so the
    // first-row arithmetic never leaves the model.
    rows_shown_ = std::clamp(rows, MIN_ROWS, Screen::ROWS);
    first_row_ = std::min(first_row_, Screen::ROWS - rows_shown_ + 1);
}

bool Viewport::hold_back_keys(std::deque<Input>& arrived) const {
    if (!too_small()) return false;
    const std::string escape = key::plain(key::ESCAPE);
    const bool leave = std::any_of(arrived.begin(), arrived.end(),
                                   [&](const Input& input) { return input.is_key(escape); });
    arrived.clear();
    return leave;
}

namespace {

// `text` broken at its blanks into lines of at most `width` characters, appended to
// `lines`; a word longer than a line is cut.
void wrap(std::string_view text, std::size_t width, std::vector<std::string>& lines) {
    if (width == 0) return;
    std::string line;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find(' '), text.size());
        std::string_view word = text.substr(0, end);
        // The last word has no blank after it, so the cut is capped at the text's end;
        // remove_prefix must not go past it.
        text.remove_prefix(std::min(end + 1, text.size()));
        while (word.size() > width) {
            if (!line.empty()) lines.push_back(std::move(line));
            line.clear();
            lines.emplace_back(word.substr(0, width));
            word.remove_prefix(width);
        }
        if (word.empty()) continue;
        // The 1 is the joining blank: at width 48, a 46-character line and "48" make 49, so the
        // line breaks.
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            lines.push_back(std::move(line));
            line.clear();
        }
        if (!line.empty()) line += ' ';
        line += word;
    }
    if (!line.empty()) lines.push_back(std::move(line));
}

}  // namespace

std::vector<std::string> Viewport::notice() const {
    // Appended piece by piece: a chain of + makes a temporary, and its clean-up, per piece.
    std::string size_line = "qolt needs a terminal of at least ";
    for (const auto& [number, after] : {std::pair{MIN_COLS, " x "}, std::pair{MIN_ROWS, " (now "},
                                        std::pair{cols_, " x "}, std::pair{rows_, ")"}}) {
        size_line += std::to_string(number);
        size_line += after;
    }
    std::vector<std::string> lines;
    const std::size_t width = static_cast<std::size_t>(std::max(cols_, 0));
    wrap(size_line, width, lines);
    wrap("Make the window larger, or press Escape to leave.", width, lines);
    lines.resize(std::min(lines.size(), static_cast<std::size_t>(std::max(rows_, 0))));
    return lines;
}

bool Viewport::follow(const Screen& screen) {
    // A terminal that shows every row never moves the view: no row need be looked at.
    if (rows_shown_ == Screen::ROWS) {
        const bool moved = first_row_ != 1;
        first_row_ = 1;
        return moved;
    }
    int bottom = last_used_row(screen);
    if (screen.cursor_visible()) bottom = std::max(bottom, screen.cursor_row());
    // Bottom 24 with 23 rows shown gives 2; an empty screen's 0 gives a negative number, raised to
    // 1.
    const int first = std::max(1, bottom - rows_shown_ + 1);
    if (first == first_row_) return false;
    first_row_ = first;
    return true;
}

int Viewport::exit_row(const Screen* last) const {
    if (too_small()) return static_cast<int>(notice().size()) + 1;
    if (last == nullptr) return 1;
    // A used row below the view counts as the view's last: row 25 with rows 1 to 24 in sight gives
    // 24, hence exit row 25.
    const int bottom = std::min(last_used_row(*last), first_row_ + rows_shown_ - 1);
    if (bottom < first_row_) return 1;
    return bottom - first_row_ + 2;
}

int last_used_row(const Screen& screen) {
    for (int row = Screen::ROWS; row >= 1; --row) {
        for (int col = 1; col <= Screen::COLS; ++col) {
            const Cell& cell = screen.cell(row, col);
            if (!shows_blank(cell) || cell.bg != 0) return row;
        }
    }
    return 0;
}

}  // namespace qolt
