#include "ansi/motion.h"

namespace qolt {

std::string Motion::vertical(int from_row, int to_row) const {
    if (to_row == from_row) return {};
    std::string best;
    if (to_row < from_row) {
        const int n = from_row - to_row;
        best = csi_count(n, 'A');
        // The cursor is below row 1, so reverse index cannot scroll.
        if (setup_.caps.reverse_index && n == 1) best = REVERSE_INDEX;
    } else {
        // Moving down stays inside the area, above the terminal's last row, so LF cannot scroll.
        const int n = to_row - from_row;
        best = csi_count(n, 'B');
        const auto count = static_cast<std::size_t>(n);
        if (count <= best.size()) best.assign(count, '\n');
    }
    if (setup_.caps.row_absolute) keep_shorter(best, csi_count(to_row, 'd'));
    return best;
}

std::string Motion::horizontal(int row, int from_col, int to_col, const Pen& pen, bool pen_known,
                               const Screen& target) const {
    if (to_col == from_col) return {};
    std::string best;
    if (to_col < from_col) {
        const int n = from_col - to_col;
        best = csi_count(n, 'D');
        const auto count = static_cast<std::size_t>(n);
        if (count <= best.size()) best.assign(count, '\b');
        if (best.size() > 1)
            keep_shorter(best, "\r" + horizontal(row, 1, to_col, pen, pen_known, target));
    } else {
        best = csi_count(to_col - from_col, 'C');
        // The cells on the way may be written as the model has them with the present pen
        // for less than a motion costs.
        if (pen_known) {
            std::size_t size = 0;
            bool fits = true;
            for (int col = from_col; col < to_col && fits; ++col) {
                const Cell& cell = target.cell(row, col);
                size += glyphs_.size(cell);
                fits = glyphs_.pen_shows(pen, cell) && size < best.size();
            }
            if (fits) {
                best.clear();
                for (int col = from_col; col < to_col; ++col)
                    glyphs_.append(target.cell(row, col), best);
            }
        }
    }
    if (setup_.caps.column_absolute) keep_shorter(best, csi_count(to_col, 'G'));
    return best;
}

std::string Motion::to(const TerminalState& state, int row, int col, const Pen& pen,
                       const Screen& target) const {
    std::string best = cursor_position(row, col);
    if (!state.cursor_known) return best;
    if (row == state.row && col == state.col) return {};
    const std::string up_down = vertical(state.row, row);
    if (up_down.size() >= best.size()) return best;
    keep_shorter(best, up_down + horizontal(row, state.col, col, pen, state.pen_known, target));
    if (col != state.col && 1 + up_down.size() < best.size())
        keep_shorter(best, "\r" + up_down + horizontal(row, 1, col, pen, state.pen_known, target));
    return best;
}

void Motion::move_with_pen(TerminalState& state, int row, int col, const Pen& need,
                           const Screen& target, std::string& out) const {
    // The colour change may go before or after the motion: the motion can rewrite
    // cells only with the pen in effect at that time.
    std::string sgr;
    append_sgr(state.known_pen(), need, sgr);
    // After a glyph in the last column the terminal waits to wrap, and the next glyph would
    // go to the start of the next row: on that same cell the cursor is put back first.
    TerminalState from = state;
    std::string back;
    if (state.cursor_known && row == state.row && col == state.col && col == Screen::COLS &&
        !setup_.wider_than_area) {
        back = "\r";
        from.col = 1;
    }
    std::string best = back + to(from, row, col, from.pen, target) + sgr;
    if (!sgr.empty() && from.pen_known) {
        TerminalState changed = from;
        changed.pen = need;
        keep_shorter(best, sgr + back + to(changed, row, col, need, target));
    }
    out += best;
    state.pen = need;
    state.pen_known = true;
    state.row = row;
    state.col = col;
    state.cursor_known = true;
}

}  // namespace qolt
