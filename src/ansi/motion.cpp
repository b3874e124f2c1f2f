#include "ansi/motion.h"

#include <algorithm>

namespace qolt {

// Each motion is chosen by the sizes of its forms, counted, and only the form chosen is
// written: an order search prices thousands of motions a frame.

std::size_t Motion::vertical(int from_row, int to_row, std::string* out) const {
    if (to_row == from_row) return 0;
    enum class Form { UP, REVERSE, DOWN, LINE_FEEDS, ABSOLUTE } form = Form::UP;
    std::size_t best = 0;
    int n = 0;
    if (to_row < from_row) {
        n = from_row - to_row;
        best = csi_count_size(n);
        // The cursor is below row 1, so reverse index cannot scroll.
        if (setup_.caps.reverse_index && n == 1) {
            form = Form::REVERSE;
            best = REVERSE_INDEX.size();
        }
    } else {
        // Moving down stays inside the area, above the terminal's last row, so LF cannot scroll.
        n = to_row - from_row;
        form = Form::DOWN;
        best = csi_count_size(n);
        if (static_cast<std::size_t>(n) <= best) {
            form = Form::LINE_FEEDS;
            best = static_cast<std::size_t>(n);
        }
    }
    if (setup_.caps.row_absolute && csi_count_size(to_row) < best) {
        form = Form::ABSOLUTE;
        best = csi_count_size(to_row);
    }
    if (out != nullptr) {
        switch (form) {
        case Form::UP: *out += csi_count(n, 'A'); break;
        case Form::REVERSE: *out += REVERSE_INDEX; break;
        case Form::DOWN: *out += csi_count(n, 'B'); break;
        case Form::LINE_FEEDS: out->append(static_cast<std::size_t>(n), '\n'); break;
        case Form::ABSOLUTE: *out += csi_count(to_row, 'd'); break;
        }
    }
    return best;
}

std::size_t Motion::over_size(int row, int from_col, int to_col, const Pen& pen,
                              const Screen& target, std::size_t below) const {
    std::size_t size = 0;
    for (int col = from_col; col < to_col; ++col) {
        const Cell& cell = target.cell(row, col);
        size += glyphs_.size(cell);
        if (!glyphs_.pen_shows(pen, cell) || size >= below) return 0;
    }
    return size;
}

std::size_t Motion::horizontal(int row, int from_col, int to_col, const Pen& pen, bool pen_known,
                               const Screen& target, std::string* out) const {
    if (to_col == from_col) return 0;
    enum class Form { LEFT, BACKSPACES, RETURN, RIGHT, OVER, ABSOLUTE } form = Form::LEFT;
    std::size_t best = 0;
    if (to_col < from_col) {
        const int n = from_col - to_col;
        best = csi_count_size(n);
        if (static_cast<std::size_t>(n) <= best) {
            form = Form::BACKSPACES;
            best = static_cast<std::size_t>(n);
        }
        if (best > 1) {
            const std::size_t from_start =
                1 + horizontal(row, 1, to_col, pen, pen_known, target, nullptr);
            if (from_start < best) {
                form = Form::RETURN;
                best = from_start;
            }
        }
    } else {
        form = Form::RIGHT;
        best = csi_count_size(to_col - from_col);
        // The cells on the way may be written as the model has them with the present pen
        // for less than a motion costs.
        const std::size_t over =
            pen_known ? over_size(row, from_col, to_col, pen, target, best) : 0;
        if (over != 0) {
            form = Form::OVER;
            best = over;
        }
    }
    if (setup_.caps.column_absolute && csi_count_size(to_col) < best) {
        form = Form::ABSOLUTE;
        best = csi_count_size(to_col);
    }
    if (out != nullptr) {
        switch (form) {
        case Form::LEFT: *out += csi_count(from_col - to_col, 'D'); break;
        case Form::BACKSPACES:
            out->append(static_cast<std::size_t>(from_col - to_col), '\b');
            break;
        case Form::RETURN:
            out->push_back('\r');
            horizontal(row, 1, to_col, pen, pen_known, target, out);
            break;
        case Form::RIGHT: *out += csi_count(to_col - from_col, 'C'); break;
        case Form::OVER:
            for (int col = from_col; col < to_col; ++col)
                glyphs_.append(target.cell(row, col), *out);
            break;
        case Form::ABSOLUTE: *out += csi_count(to_col, 'G'); break;
        }
    }
    return best;
}

std::size_t Motion::to(const TerminalState& state, int row, int col, const Pen& pen,
                       const Screen& target, std::string* out) const {
    const std::size_t absolute = cursor_position_size(row, col);
    enum class Form { NONE, ABSOLUTE, RELATIVE, FROM_START } form = Form::ABSOLUTE;
    std::size_t best = absolute;
    std::size_t up_down = 0;
    if (state.cursor_known) {
        if (row == state.row && col == state.col) {
            form = Form::NONE;
            best = 0;
        } else {
            up_down = vertical(state.row, row, nullptr);
            if (up_down < best) {
                const std::size_t relative = up_down + horizontal(row, state.col, col, pen,
                                                                  state.pen_known, target, nullptr);
                if (relative < best) {
                    form = Form::RELATIVE;
                    best = relative;
                }
                if (col != state.col && 1 + up_down < best) {
                    const std::size_t from_start =
                        1 + up_down +
                        horizontal(row, 1, col, pen, state.pen_known, target, nullptr);
                    if (from_start < best) {
                        form = Form::FROM_START;
                        best = from_start;
                    }
                }
            }
        }
    }
    if (out != nullptr) {
        switch (form) {
        case Form::NONE: break;
        case Form::ABSOLUTE: *out += cursor_position(row, col); break;
        case Form::RELATIVE:
            vertical(state.row, row, out);
            horizontal(row, state.col, col, pen, state.pen_known, target, out);
            break;
        case Form::FROM_START:
            out->push_back('\r');
            vertical(state.row, row, out);
            horizontal(row, 1, col, pen, state.pen_known, target, out);
            break;
        }
    }
    return best;
}

std::size_t Motion::size_to(const TerminalState& state, int row, int col,
                            const Screen& target) const {
    // Without writing over cells on the way: which pen would be in effect there is not
    // settled yet.
    TerminalState unknown_pen = state;
    unknown_pen.pen_known = false;
    return to(unknown_pen, row, col, state.pen, target, nullptr);
}

void Motion::move_with_pen(TerminalState& state, int row, int col, const Pen& need,
                           const Screen& target, std::string& out) const {
    // The colour change may go before or after the motion: the motion can rewrite
    // cells only with the pen in effect at that time.
    const std::size_t sgr = sgr_size(state.known_pen(), need, glyphs_.colours());
    // After a glyph in the last column the terminal waits to wrap, and the next glyph would
    // go to the start of the next row: on that same cell the cursor is put back first.
    TerminalState from = state;
    const bool back = state.cursor_known && row == state.row && col == state.col &&
                      col == Screen::COLS && !setup_.wider_than_area;
    if (back) from.col = 1;
    TerminalState changed = from;
    changed.pen = need;
    const std::size_t motion_first = to(from, row, col, from.pen, target, nullptr);
    const bool sgr_first =
        sgr != 0 && from.pen_known && to(changed, row, col, need, target, nullptr) < motion_first;
    if (sgr_first) append_sgr(state.known_pen(), need, out, glyphs_.colours());
    if (back) out.push_back('\r');
    if (sgr_first) {
        to(changed, row, col, need, target, &out);
    } else {
        to(from, row, col, from.pen, target, &out);
        append_sgr(state.known_pen(), need, out, glyphs_.colours());
    }
    state.pen = need;
    state.pen_known = true;
    state.row = row;
    state.col = col;
    state.cursor_known = true;
}

}  // namespace qolt
