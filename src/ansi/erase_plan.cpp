/*
 * Turns runs of blank cells, or the whole screen, into terminal output and keeps the caller's
 * TerminalState in step with what was sent. For a run, write_blanks builds rival byte strings on
 * copies of the state and commits just the winner. For the whole screen, may_erase_all is the gate
 * to pass before erase_all, which relies on the terminal erasing in the current background; clear
 * needs no gate, as it has a fallback of its own.
 */
#include "ansi/erase_plan.h"

#include <algorithm>
#include <array>

#include "ansi/sequences.h"

namespace qolt {
namespace {

// Erasing the whole screen first is tried only for changes of this many cells or more: it
// pays when most of the screen changes.
constexpr int ERASE_ALL_FROM = 40;

}  // namespace

// Cells are judged as they are sent, so a solid block in colour 4 matches a blank on background 4.
// A `col` past the last column gives true.
bool ErasePlanner::blank_to_row_end(int row, int col, std::uint8_t bg, const Screen& target) {
    for (int c = col; c <= Screen::COLS; ++c) {
        const Cell& rest = target.cell(row, c);
        if (!sent_blank(rest) || sent_bg(rest) != bg) return false;
    }
    return true;
}

bool ErasePlanner::write_blanks(TerminalState& state, int row, int col, int end, int run_last,
                                const Screen& target, std::string& out) const {
    const TerminalCaps& caps = setup_.caps;
    const Cell& cell = target.cell(row, col);
    const int count = end - col + 1;
    TerminalState chosen = state;
    std::string best;
    motion_.move_with_pen(chosen, row, col, glyphs_.pen_for(cell, chosen.pen), target, best);
    const std::string repeat = csi_count(count - 1, 'b');
    // One space is printed and the sequence repeats it, so for 10 blanks it must be shorter than
    // the 9 spaces it replaces.
    if (caps.repeat && count > 1 && repeat.size() < static_cast<std::size_t>(count - 1)) {
        best += ' ' + repeat;
    } else {
        best.append(static_cast<std::size_t>(count), ' ');
    }
    motion_.after_glyph(chosen, end);

    bool to_row_end = false;
    if (caps.back_colour_erase) {
        // Keeping a known foreground means that only the background and attributes may need
        // changing.
        const Pen erase_pen{state.pen_known ? state.pen.fg : std::uint8_t{7}, sent_bg(cell), false,
                            false};
        TerminalState erased = state;
        std::string bytes;
        motion_.move_with_pen(erased, row, col, erase_pen, target, bytes);
        bool better = false;
        // EL clears to the terminal's own right edge, which on a wider terminal lies outside the
        // area.
        if (caps.erase_line && !setup_.wider_than_area &&
            blank_to_row_end(row, col, sent_bg(cell), target)) {
            bytes += ERASE_LINE_END;
            // A tie goes to erasing, since it also settles the rest of the row.
            better = bytes.size() <= best.size();
            to_row_end = better;
        } else if (caps.erase_chars) {
            bytes += csi_count(count, 'X');
            // ECH leaves the cursor in place, so when the run goes on, the move to `end + 1`
            // counts in its price.
            if (end < run_last) {
                motion_.horizontal(row, col, end + 1, erased.pen, true, target, &bytes);
                erased.col = end + 1;
            }
            better = bytes.size() < best.size();
        }
        if (better) {
            best = std::move(bytes);
            chosen = erased;
        }
    }
    out += best;
    state = chosen;
    return to_row_end;
}

bool ErasePlanner::may_erase_all(int changed) const {
    return setup_.caps.back_colour_erase && setup_.caps.erase_display && setup_.fills_terminal() &&
           changed >= ERASE_ALL_FROM;
}

Cell ErasePlanner::erase_all(const Screen& target, TerminalState& state, std::string& out) const {
    std::array<int, 16> blanks{};
    for (int row = 1; row <= setup_.rows_shown; ++row)
        for (int col = 1; col <= Screen::COLS; ++col)
            if (sent_blank(target.cell(row, col))) ++blanks[sent_bg(target.cell(row, col)) % 16U];
    // On a tie max_element takes the lowest colour, and with no blanks at all that is 0.
    const auto bg =
        static_cast<std::uint8_t>(std::max_element(blanks.begin(), blanks.end()) - blanks.begin());
    const Pen pen{state.pen_known ? state.pen.fg : std::uint8_t{7}, bg, false, false};
    // Needs the old pen, so it comes before `state.pen` is replaced. The cursor fields stay as
    // they are, because ED does not move the cursor.
    append_sgr(state.known_pen(), pen, out);
    out += ERASE_DISPLAY;
    state.pen = pen;
    state.pen_known = true;
    // A bright background is what a solid block of that colour goes out as.
    if (bg >= 8) return Cell{FULL_BLOCK, static_cast<std::uint8_t>(bg & 15U), 0, false};
    return Cell{' ', static_cast<std::uint8_t>(pen.fg & 15U), static_cast<std::uint8_t>(bg & 7U),
                false};
}

bool ErasePlanner::clear(TerminalState& state, std::string& out) const {
    bool blank_known = false;
    if (setup_.caps.back_colour_erase && setup_.caps.erase_display && setup_.fills_terminal()) {
        // Erased in black, the area is then known to be blank and never written as spaces.
        const Pen black{7, 0, false, false};
        append_sgr(state.known_pen(), black, out);
        out += CURSOR_HOME;
        out += ERASE_DISPLAY;
        state.pen = black;
        state.pen_known = true;
        blank_known = true;
    } else {
        // The terminal's own colours are unknown: every cell will be written.
        out += SGR_RESET;
        out += CURSOR_HOME;
        out += ERASE_DISPLAY;
    }
    // Both branches sent the cursor home, so its position is certain even if it was unknown
    // before.
    state.row = 1;
    state.col = 1;
    state.cursor_known = true;
    return blank_known;
}

}  // namespace qolt
