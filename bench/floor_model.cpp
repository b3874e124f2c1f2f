/*
 * Counts, without producing output, the bytes needed to turn one terminal screen into another. The
 * differing cells are cut into segments, Model prices writing each from a given pen and cursor,
 * and best_order tries orders of them, since each write leaves the pen and cursor that the next
 * one starts from. That state is passed along by reference or copied for a trial, so a price holds
 * just for the state it was asked with. floor_bytes joins these and also tries erasing the screen
 * first.
 */
#include "bench/floor_model.h"

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

#include "text/cp437.h"

namespace qolt::bench {
namespace {

using Pen = ScreenEncoder::Pen;
using State = ScreenEncoder::State;

// Limits on the search by number of segments n: up to 10 try sets of segments in a table of 2^n *
// n entries, up to 40 run the greedy search from every start, up to 400 from the first segment
// alone, and beyond that reading order stands.
constexpr std::size_t HELD_KARP_RUNS = 10;
constexpr std::size_t MULTI_START_RUNS = 40;
constexpr std::size_t GREEDY_RUNS = 400;
// A quarter of the maximum, so that adding a real cost to it cannot wrap round to a small number.
constexpr std::size_t NEVER = std::numeric_limits<std::size_t>::max() / 4;

// Holds for counts, rows and columns up to 999.
std::size_t digits(int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }
// CSI, the count unless it is 1, the final byte.
std::size_t csi(int n) { return 3 + (n == 1 ? 0 : digits(n)); }

// A full block that does not blink goes out as a blank on its colour, solid in any font.
bool solid(const Cell& cell) { return cell.ch == 219 && !cell.blink; }
// Blanks show nothing but a background, so they are compared and priced without regard to
// foreground or blinking.
bool blank(const Cell& cell) { return cp437_to_unicode(cell.ch) == U' ' || solid(cell); }
std::uint8_t bg_of(const Cell& cell) {
    return static_cast<std::uint8_t>(solid(cell) ? cell.fg : cell.bg);
}

// A run in one row that is written in one go; columns count from 1 and `last` is included. With
// `to_row_end` set, the run may span cells that already look right, which is harmless as they are
// blanks of the same background.
struct Segment {
    int row;
    int first;
    int last;
    bool blank;
    bool to_row_end;  // every cell from `first` to the row's end is a blank of its background
};

class Model {
public:
    Model(const FloorTerminal& terminal, const Screen& target) : t_(terminal), target_(target) {}

    std::size_t glyph(const Cell& cell) const {
        if (!t_.utf8 || solid(cell)) return 1;
        const char32_t cp = cp437_to_unicode(cell.ch);
        return cp < 0x80 ? 1 : cp < 0x800 ? 2 : 3;
    }

    // The pen needed to write the cell when `from` is in force. A blank keeps the foreground of
    // `from`, which cannot be seen, so no bytes go on changing it. Without UTF-8 a blinking full
    // block becomes a blank in reverse video.
    Pen pen_of(const Cell& cell, const Pen& from) const {
        if (blank(cell)) return Pen{from.fg, bg_of(cell), false, false};
        return Pen{cell.fg, cell.bg, cell.blink, !t_.utf8 && cell.ch == 219};
    }

    // Without UTF-8, characters beyond ASCII come out as '?', so two different ones look alike and
    // cost nothing to exchange. The full block gets 0 instead, to stay distinct from them.
    char32_t shown_char(const Cell& cell) const {
        const char32_t cp = cp437_to_unicode(cell.ch);
        if (t_.utf8) return cp;
        if (cell.ch == 219) return 0;
        return cp < 0x80 ? cp : U'?';
    }

    // A full block of colour 4 that does not blink equals a space on background 4, whatever the
    // space's foreground.
    bool same_look(const Cell& a, const Cell& b) const {
        if (blank(a) || blank(b)) return blank(a) == blank(b) && bg_of(a) == bg_of(b);
        return a.fg == b.fg && a.bg == b.bg && a.blink == b.blink && shown_char(a) == shown_char(b);
    }

    // The cheaper of a full reset and the changed codes alone; with an unknown pen only the reset
    // will do. Changing just the foreground takes 3 + 2 = 5 bytes, against 10 for a reset with a
    // dark background.
    std::size_t sgr(const State& s, const Pen& to) const {
        // ESC [ 0 ; fg ; bg [;5] [;7] m, every colour code two digits but the bright
        // backgrounds' three
        const std::size_t bg_size = to.bg >= 8 ? 3 : 2;
        const std::size_t reset = 8 + bg_size + (to.blink ? 2U : 0U) + (to.reverse ? 2U : 0U);
        if (!s.pen_known) return reset;
        std::size_t codes = 0;
        std::size_t n = 0;
        auto add = [&](std::size_t size) {
            codes += size;
            ++n;
        };
        if (to.fg != s.pen.fg) add(2);
        if (to.bg != s.pen.bg) add(bg_size);
        if (to.blink != s.pen.blink) add(to.blink ? 1 : 2);
        if (to.reverse != s.pen.reverse) add(to.reverse ? 1 : 2);
        if (n == 0) return 0;
        // The n - 1 counts the semicolons between the codes.
        return std::min(reset, 3 + codes + (n - 1));
    }

    // Upwards, reverse index takes two bytes a row; downwards, a line feed takes one. Three rows
    // down thus cost 3 bytes, not the 4 of a counted motion. The column is taken to stay as it
    // was.
    std::size_t vertical(int from, int to) const {
        if (from == to) return 0;
        std::size_t best = 0;
        const int n = std::abs(to - from);
        if (to < from) {
            best = csi(n);
            if (t_.caps.reverse_index) best = std::min(best, 2U * static_cast<std::size_t>(n));
        } else {
            best = std::min(csi(n), static_cast<std::size_t>(n));
        }
        if (t_.caps.row_absolute) best = std::min(best, csi(to));
        return best;
    }

    // Expects the cursor to be in `row` already, as the cells read for overwriting are from there.
    // Leftwards it weighs backspaces, and a carriage return followed by a motion right from column
    // 1; that inner call goes right, so the recursion ends after one level.
    std::size_t horizontal(int row, int from, int to, const Pen& pen, bool pen_known) const {
        if (from == to) return 0;
        std::size_t best = 0;
        const int n = std::abs(to - from);
        if (to < from) {
            best = std::min(csi(n), static_cast<std::size_t>(n));
            if (to > 1) best = std::min(best, 1 + horizontal(row, 1, to, pen, pen_known));
            if (to == 1) best = 1;
        } else {
            best = csi(n);
            if (pen_known) {
                std::size_t over = 0;
                bool fits = true;
                // Cells on the way can be crossed by writing them again, but only if each needs
                // exactly the current pen. They are taken from the target, so the result is right
                // even where they were not yet written.
                for (int col = from; col < to && fits; ++col) {
                    const Cell& cell = target_.cell(row, col);
                    fits = pen_of(cell, pen) == pen;
                    over += glyph(cell);
                }
                if (fits) best = std::min(best, over);
            }
        }
        if (t_.caps.column_absolute) best = std::min(best, csi(to));
        return best;
    }

    std::size_t motion(const State& s, int row, int col, const Pen& pen, bool pen_known) const {
        // The absolute address leaves out a coordinate of 1: row 5, column 12 takes 3 + 1 + 3 = 7
        // bytes, the home position 3. It is the one choice when the cursor is unknown, as the
        // others start from a position.
        std::size_t best = 3 + (row != 1 ? digits(row) : 0) + (col != 1 ? 1 + digits(col) : 0);
        if (!s.cursor_known) return best;
        if (s.row == row && s.col == col) return 0;
        const std::size_t v = vertical(s.row, row);
        best = std::min(best, v + horizontal(row, s.col, col, pen, pen_known));
        best = std::min(best, 1 + v + horizontal(row, 1, col, pen, pen_known));
        return best;
    }

    // The colour change before or after the motion, whichever is cheaper.
    std::size_t enter(State& s, int row, int col, const Pen& need) const {
        const std::size_t change = sgr(s, need);
        std::size_t best = motion(s, row, col, s.pen, s.pen_known) + change;
        // Changing colour first can pay because the motion may then cross cells by rewriting them
        // in the new pen. With the old pen unknown, rewriting is ruled out before the change.
        if (change > 0 && s.pen_known)
            best = std::min(best, change + motion(s, row, col, need, true));
        s.pen = need;
        s.pen_known = true;
        s.row = row;
        s.col = col;
        s.cursor_known = true;
        return best;
    }

    // After a write into the last column the cursor counts as still there, so the column never
    // passes COLS.
    void after(State& s, int last) const { s.col = last < Screen::COLS ? last + 1 : last; }

    // Returns the price of the segment and moves `s` on to the state it leaves. Callers that only
    // want to compare prices must pass a copy.
    std::size_t write(State& s, const Segment& seg) const {
        const Cell& first = target_.cell(seg.row, seg.first);
        if (!seg.blank) {
            std::size_t bytes = enter(s, seg.row, seg.first, pen_of(first, s.pen));
            int col = seg.first;
            while (col <= seg.last) {
                const Cell& cell = target_.cell(seg.row, col);
                int end = col;
                while (end < seg.last && target_.cell(seg.row, end + 1).ch == cell.ch) ++end;
                const auto k = static_cast<std::size_t>(end - col + 1);
                std::size_t run = k * glyph(cell);
                const bool repeats =
                    t_.caps.repeat && (glyph(cell) == 1 || t_.caps.repeat_beyond_ascii);
                // The glyph is sent once, then a count of the further copies: five glyphs of three
                // bytes cost 3 + 4 = 7 instead of 15.
                if (repeats && k > 1) run = std::min(run, glyph(cell) + csi(end - col));
                bytes += run;
                col = end + 1;
            }
            after(s, seg.last);
            return bytes;
        }
        // Three ways to write blanks: spaces, erasing a count of cells, or erasing to the row's
        // end. For 20 blanks, after the motion and colour, these take 6 bytes with repeat, 5 and
        // 3.
        const int count = seg.last - seg.first + 1;
        const Pen erase{s.pen_known ? s.pen.fg : std::uint8_t{7}, bg_of(first), false, false};
        State spaces = s;
        std::size_t best = enter(spaces, seg.row, seg.first, pen_of(first, spaces.pen));
        best += t_.caps.repeat && count > 1
                    ? std::min(static_cast<std::size_t>(count), 1 + csi(count - 1))
                    : static_cast<std::size_t>(count);
        after(spaces, seg.last);
        State chosen = spaces;
        if (t_.caps.back_colour_erase) {
            State erased = s;
            const std::size_t in = enter(erased, seg.row, seg.first, erase);
            // Erasing leaves the cursor at the segment's first cell, so `erased` does not go
            // through after(). On equal bytes the spaces win, and the cursor ends beyond the run.
            if (t_.caps.erase_chars && in + csi(count) < best) {
                best = in + csi(count);
                chosen = erased;
            }
            if (t_.caps.erase_line && seg.to_row_end && in + 3 < best) {
                best = in + 3;
                chosen = erased;
            }
        }
        s = chosen;
        return best;
    }

    const Screen& target() const { return target_; }
    // Whether a blank run that reaches the row's end may be erased there in one go.
    bool erases_to_row_end() const { return t_.caps.back_colour_erase && t_.caps.erase_line; }

private:
    FloorTerminal t_;
    // Held by reference: the target screen must outlive the model.
    const Screen& target_;
};

std::vector<Segment> segments(const Model& model, const Screen& target, int rows,
                              const std::array<bool, Screen::ROWS * Screen::COLS>& differs) {
    std::vector<Segment> out;
    for (int row = 1; row <= rows; ++row) {
        for (int col = 1; col <= Screen::COLS; ++col) {
            if (!differs[static_cast<std::size_t>((row - 1) * Screen::COLS + col - 1)]) continue;
            const Cell& cell = target.cell(row, col);
            Segment* last = out.empty() ? nullptr : &out.back();
            // A cell joins the run before it if it is adjacent with the same pen and blankness, or
            // if that run already reaches the row's end. Pens are taken from the same default pen,
            // so blanks differ by background alone. Blankness is checked too, because write()
            // treats a segment as wholly blank or wholly not.
            if (last != nullptr && last->row == row &&
                (last->to_row_end ||
                 (last->last == col - 1 &&
                  model.pen_of(cell, Pen{}) == model.pen_of(target.cell(row, last->first), Pen{}) &&
                  blank(cell) == last->blank))) {
                last->last = col;
                continue;
            }
            Segment seg{row, col, col, blank(cell), false};
            if (seg.blank && model.erases_to_row_end()) {
                seg.to_row_end = true;
                for (int c = col; c <= Screen::COLS && seg.to_row_end; ++c) {
                    const Cell& rest = target.cell(row, c);
                    seg.to_row_end = blank(rest) && bg_of(rest) == bg_of(cell);
                }
            }
            out.push_back(seg);
        }
    }
    return out;
}

std::size_t in_order(const Model& model, const std::vector<Segment>& segs,
                     const std::vector<std::size_t>& order, State& s) {
    std::size_t bytes = 0;
    for (std::size_t i : order) bytes += model.write(s, segs[i]);
    return bytes;
}

// Takes the state by value, as nothing follows it. A hidden cursor may stay anywhere and costs
// nothing.
std::size_t finish(const Model& model, State s) {
    const Screen& target = model.target();
    if (!target.cursor_visible()) return 0;
    return model.motion(s, std::min(target.cursor_row(), Screen::ROWS),
                        std::min(target.cursor_col(), Screen::COLS), s.pen, s.pen_known);
}

// The cheapest order found, with the final cursor motion.
std::size_t best_order(const Model& model, const std::vector<Segment>& segs, const State& start) {
    const std::size_t n = segs.size();
    std::vector<std::size_t> order(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = i;
    State s = start;
    // Reading order is the baseline that the searches below can only improve on.
    std::size_t best = in_order(model, segs, order, s);
    best += finish(model, s);
    if (n <= 1) return best;

    if (n <= HELD_KARP_RUNS) {
        // The cheapest way to have written each set of runs ending with each run.
        struct Entry {
            std::size_t bytes = NEVER;
            State state;
        };
        // A set is a bit mask, and its entry for the last segment written is at set * n + last:
        // with n = 3, segments 0 and 2 written and 2 last, that is 5 * 3 + 2 = 17.
        const std::size_t sets = std::size_t{1} << n;
        std::vector<Entry> table(sets * n);
        for (std::size_t i = 0; i < n; ++i) {
            State st = start;
            const std::size_t bytes = model.write(st, segs[i]);
            table[(std::size_t{1} << i) * n + i] = {bytes, st};
        }
        // Adding a segment gives a larger mask, so going upwards each entry is final before it is
        // read. Entries still at NEVER, such as those whose last segment is not in the set, are
        // skipped.
        for (std::size_t set = 1; set < sets; ++set) {
            for (std::size_t last = 0; last < n; ++last) {
                const Entry& e = table[set * n + last];
                if (e.bytes >= NEVER) continue;
                for (std::size_t next = 0; next < n; ++next) {
                    if ((set >> next) & 1U) continue;
                    State st = e.state;
                    const std::size_t bytes = e.bytes + model.write(st, segs[next]);
                    Entry& to = table[(set | (std::size_t{1} << next)) * n + next];
                    if (bytes < to.bytes) to = {bytes, st};
                }
            }
        }
        for (std::size_t last = 0; last < n; ++last) {
            const Entry& e = table[(sets - 1) * n + last];
            if (e.bytes < NEVER) best = std::min(best, e.bytes + finish(model, e.state));
        }
        return best;
    }
    if (n > GREEDY_RUNS) return best;
    const std::size_t starts = n <= MULTI_START_RUNS ? n : 1;
    for (std::size_t first = 0; first < starts; ++first) {
        std::vector<bool> done(n, false);
        State st = start;
        std::size_t bytes = model.write(st, segs[first]);
        done[first] = true;
        for (std::size_t k = 1; k < n; ++k) {
            // k < n leaves at least one segment undone, so `pick` is replaced before it is used as
            // an index.
            std::size_t pick = n;
            std::size_t pick_bytes = NEVER;
            State pick_state;
            for (std::size_t i = 0; i < n; ++i) {
                if (done[i]) continue;
                State trial = st;
                const std::size_t b = model.write(trial, segs[i]);
                if (b < pick_bytes) {
                    pick = i;
                    pick_bytes = b;
                    pick_state = trial;
                }
            }
            done[pick] = true;
            bytes += pick_bytes;
            st = pick_state;
        }
        best = std::min(best, bytes + finish(model, st));
    }
    return best;
}

}  // namespace

std::size_t floor_bytes(const FloorTerminal& terminal, const Screen* shown, const State& state,
                        std::optional<bool> cursor_visible, const Screen& target) {
    const Model model(terminal, target);
    const int rows = terminal.rows_shown;
    std::size_t fixed = 0;
    // Showing or hiding the cursor takes 6 bytes. An unknown visibility matches neither value, so
    // it is charged as well.
    if (!target.cursor_visible() && cursor_visible != std::optional<bool>(false)) fixed += 6;
    if (target.cursor_visible() && cursor_visible != std::optional<bool>(true)) fixed += 6;

    // Rows below rows_shown stay false and are never priced. With no known screen, every cell in
    // the shown rows differs.
    std::array<bool, Screen::ROWS * Screen::COLS> differs{};
    for (int row = 1; row <= rows; ++row)
        for (int col = 1; col <= Screen::COLS; ++col)
            differs[static_cast<std::size_t>((row - 1) * Screen::COLS + col - 1)] =
                shown == nullptr || !model.same_look(shown->cell(row, col), target.cell(row, col));
    std::size_t best = best_order(model, segments(model, target, rows, differs), state);

    const TerminalCaps& caps = terminal.caps;
    if (caps.back_colour_erase && caps.erase_display) {
        // Or the whole screen erased first, in each background that blanks have.
        for (std::uint8_t bg = 0; bg < 16; ++bg) {
            State s = state;
            const Pen pen{s.pen_known ? s.pen.fg : std::uint8_t{7}, bg, false, false};
            // The colour must be set before the 4 bytes of the erase, which fills the screen with
            // the current background. The cursor is taken to stay where it was, so only the pen in
            // `s` changes.
            const std::size_t prefix = model.sgr(s, pen) + 4;
            s.pen = pen;
            s.pen_known = true;
            bool any = false;
            for (int row = 1; row <= rows; ++row) {
                for (int col = 1; col <= Screen::COLS; ++col) {
                    const Cell& cell = target.cell(row, col);
                    const bool is_bg = blank(cell) && bg_of(cell) == bg;
                    any = any || is_bg;
                    // After the erase, what the terminal showed before no longer matters:
                    // everything but the blanks of this background has to be written.
                    differs[static_cast<std::size_t>((row - 1) * Screen::COLS + col - 1)] = !is_bg;
                }
            }
            // With no blank of this background, the erase would spare no cell, so the search is
            // not run.
            if (!any) continue;
            best = std::min(best,
                            prefix + best_order(model, segments(model, target, rows, differs), s));
        }
    }
    return fixed + best;
}

}  // namespace qolt::bench
