#include "ansi/encoder.h"

#include <algorithm>
#include <cassert>
#include <numeric>

#include "text/cp437.h"

namespace qolt {
namespace {

constexpr std::uint8_t kFullBlock = 219;
// Every order of this many runs or fewer is tried; up to kGreedyRuns the cheapest next
// run is taken each time; beyond that the rows go top to bottom.
constexpr std::size_t kExhaustiveRuns = 5;
constexpr std::size_t kGreedyRuns = 16;
// Erasing the whole screen first is tried only for changes of this many cells or more: it
// pays when most of the screen changes.
constexpr int kEraseAllFrom = 40;

// PC palette order (black, blue, green, cyan, red, magenta, brown, grey) to ANSI order.
constexpr std::array<int, 8> kAnsiColour{0, 4, 2, 6, 1, 5, 3, 7};

int foreground_code(std::uint8_t fg) {
    const int base = fg < 8 ? 30 : 90;
    return base + kAnsiColour[fg % 8U];
}

int background_code(std::uint8_t bg) { return 40 + kAnsiColour[bg % 8U]; }

void append_utf8(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0U | (cp >> 6U)));
        out.push_back(static_cast<char>(0x80U | (cp & 0x3FU)));
    } else {
        // Code page 437 has nothing beyond the Basic Multilingual Plane.
        out.push_back(static_cast<char>(0xE0U | (cp >> 12U)));
        out.push_back(static_cast<char>(0x80U | ((cp >> 6U) & 0x3FU)));
        out.push_back(static_cast<char>(0x80U | (cp & 0x3FU)));
    }
}

std::size_t utf8_size(char32_t cp) { return cp < 0x80 ? 1 : cp < 0x800 ? 2 : 3; }

// CSI with an optional count: the count 1 is the default and is left out.
std::string csi_count(int n, char final) {
    std::string s = "\x1b[";
    if (n != 1) s += std::to_string(n);
    s.push_back(final);
    return s;
}

// CUP in its shortest form: parameters equal to 1 are left out.
std::string cursor_position(int row, int col) {
    std::string s = "\x1b[";
    if (row != 1) s += std::to_string(row);
    if (col != 1) {
        s.push_back(';');
        s += std::to_string(col);
    }
    s.push_back('H');
    return s;
}

void keep_shorter(std::string& best, std::string candidate) {
    if (candidate.size() < best.size()) best = std::move(candidate);
}

}  // namespace

TerminalCaps all_capabilities() {
    TerminalCaps caps;
    caps.back_colour_erase = true;
    caps.erase_chars = true;
    caps.erase_line = true;
    caps.erase_display = true;
    caps.repeat = true;
    caps.repeat_beyond_ascii = true;
    caps.reverse_index = true;
    caps.column_absolute = true;
    caps.row_absolute = true;
    return caps;
}

struct ScreenEncoder::Plan {
    std::string prefix;  // bytes before the runs: an erase of the whole screen, if any
    State start;         // what the terminal is in after the prefix
    std::vector<Run> runs;
    std::string bytes;  // the cheapest whole found
    State end;
};

void ScreenEncoder::set_utf8(bool utf8) {
    if (utf8 == utf8_) return;
    utf8_ = utf8;
    invalidate();
}

void ScreenEncoder::set_capabilities(const TerminalCaps& caps) {
    if (caps == caps_) return;
    caps_ = caps;
    invalidate();
}

void ScreenEncoder::set_geometry(int rows_shown, bool wider_than_area, bool taller_than_area) {
    assert(rows_shown >= 1 && rows_shown <= Screen::kRows);
    if (rows_shown == rows_shown_ && wider_than_area == wider_than_area_ &&
        taller_than_area == taller_than_area_)
        return;
    rows_shown_ = rows_shown;
    wider_than_area_ = wider_than_area;
    taller_than_area_ = taller_than_area;
    invalidate();
}

void ScreenEncoder::invalidate() {
    cells_known_ = false;
    state_ = State{};
    visibility_ = Visibility::kUnknown;
}

void ScreenEncoder::clear(std::string& out) {
    invalidate();
    if (caps_.back_colour_erase && caps_.erase_display && fills_terminal()) {
        // Erased in black, the area is then known to be blank and never written as spaces.
        const Pen black{7, 0, false, false};
        append_sgr(state_, black, out);
        out += "\x1b[H\x1b[2J";
        state_.pen = black;
        state_.pen_known = true;
        shown_.fill(Cell{' ', 7, 0, false});
        cells_known_ = true;
    } else {
        // The terminal's own colours are unknown: every cell will be written.
        out += "\x1b[0m\x1b[H\x1b[2J";
    }
    state_.row = 1;
    state_.col = 1;
    state_.cursor_known = true;
}

void ScreenEncoder::append_glyph(const Cell& cell, std::string& out) const {
    const char32_t cp = cp437_to_unicode(cell.ch);
    if (utf8_) {
        append_utf8(cp, out);
    } else if (cell.ch == kFullBlock) {
        out.push_back(' ');  // in reverse video: a block in the foreground colour
    } else {
        out.push_back(cp < 0x80 ? static_cast<char>(cp) : '?');
    }
}

std::size_t ScreenEncoder::glyph_size(const Cell& cell) const {
    return utf8_ ? utf8_size(cp437_to_unicode(cell.ch)) : 1;
}

ScreenEncoder::Pen ScreenEncoder::pen_for(const Cell& cell, const Pen& from) const {
    // A blank never blinks: some terminals show blink as a lighter background.
    if (shows_blank(cell)) return Pen{from.fg, cell.bg, false, false};
    return Pen{cell.fg, cell.bg, cell.blink, !utf8_ && cell.ch == kFullBlock};
}

bool ScreenEncoder::pen_shows(const Pen& pen, const Cell& cell) const {
    return pen_for(cell, pen) == pen;
}

bool ScreenEncoder::looks_same(const Cell& was, const Cell& wanted) const {
    const bool was_blank = shows_blank(was);
    if (was_blank || shows_blank(wanted))
        return was_blank == shows_blank(wanted) && was.bg == wanted.bg;
    if (was.fg != wanted.fg || was.bg != wanted.bg || was.blink != wanted.blink) return false;
    if (utf8_ || was.ch == wanted.ch) return was.ch == wanted.ch;
    // Without UTF-8 every character beyond ASCII but the block shows as '?'.
    auto ascii_shown = [](std::uint8_t ch) -> char32_t {
        const char32_t cp = cp437_to_unicode(ch);
        if (ch == kFullBlock) return 0;
        return cp < 0x80 ? cp : U'?';
    };
    return ascii_shown(was.ch) == ascii_shown(wanted.ch);
}

void ScreenEncoder::append_sgr(const State& state, const Pen& to, std::string& out) {
    std::string codes;
    auto add = [](std::string& list, int code) {
        if (!list.empty()) list.push_back(';');
        list += std::to_string(code);
    };
    // Whatever the terminal had (bold, underline, default colours) goes, and the
    // colours are always said after a reset.
    std::string reset;
    add(reset, 0);
    add(reset, foreground_code(to.fg));
    add(reset, background_code(to.bg));
    if (to.blink) add(reset, 5);
    if (to.reverse) add(reset, 7);
    if (!state.pen_known) {
        codes = reset;
    } else {
        const Pen& from = state.pen;
        if (to.fg != from.fg) add(codes, foreground_code(to.fg));
        if (to.bg != from.bg) add(codes, background_code(to.bg));
        if (to.blink != from.blink) add(codes, to.blink ? 5 : 25);
        if (to.reverse != from.reverse) add(codes, to.reverse ? 7 : 27);
        if (reset.size() < codes.size()) codes = reset;
    }
    if (codes.empty()) return;
    out += "\x1b[";
    out += codes;
    out.push_back('m');
}

std::string ScreenEncoder::vertical(int from_row, int to_row) const {
    if (to_row == from_row) return {};
    std::string best;
    if (to_row < from_row) {
        const int n = from_row - to_row;
        best = csi_count(n, 'A');
        // The cursor is below row 1, so reverse index cannot scroll.
        if (caps_.reverse_index && n == 1) best = "\x1bM";
    } else {
        // Moving down stays inside the area, above the terminal's last row, so LF cannot scroll.
        const int n = to_row - from_row;
        best = csi_count(n, 'B');
        const auto count = static_cast<std::size_t>(n);
        if (count <= best.size()) best.assign(count, '\n');
    }
    if (caps_.row_absolute) keep_shorter(best, csi_count(to_row, 'd'));
    return best;
}

std::string ScreenEncoder::horizontal(int row, int from_col, int to_col, const Pen& pen,
                                      bool pen_known, const Screen& target) const {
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
                size += glyph_size(cell);
                fits = pen_shows(pen, cell) && size < best.size();
            }
            if (fits) {
                best.clear();
                for (int col = from_col; col < to_col; ++col)
                    append_glyph(target.cell(row, col), best);
            }
        }
    }
    if (caps_.column_absolute) keep_shorter(best, csi_count(to_col, 'G'));
    return best;
}

std::string ScreenEncoder::motion(const State& state, int row, int col, const Pen& pen,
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

void ScreenEncoder::move_with_pen(State& state, int row, int col, const Pen& need,
                                  const Screen& target, std::string& out) const {
    // The colour change may go before or after the motion: the motion can rewrite
    // cells only with the pen in effect at that time.
    std::string sgr;
    append_sgr(state, need, sgr);
    std::string best = motion(state, row, col, state.pen, target) + sgr;
    if (!sgr.empty() && state.pen_known) {
        State changed = state;
        changed.pen = need;
        keep_shorter(best, sgr + motion(changed, row, col, need, target));
    }
    out += best;
    state.pen = need;
    state.pen_known = true;
    state.row = row;
    state.col = col;
    state.cursor_known = true;
}

void ScreenEncoder::after_glyph(State& state, int col) const {
    state.col = col < Screen::kCols || wider_than_area_ ? col + 1 : col;
}

bool ScreenEncoder::blank_to_row_end(int row, int col, std::uint8_t bg, const Screen& target) {
    for (int c = col; c <= Screen::kCols; ++c) {
        const Cell& rest = target.cell(row, c);
        if (!shows_blank(rest) || rest.bg != bg) return false;
    }
    return true;
}

bool ScreenEncoder::write_blanks(State& state, int row, int col, int end, int run_last,
                                 const Screen& target, std::string& out) const {
    const Cell& cell = target.cell(row, col);
    const int count = end - col + 1;
    State chosen = state;
    std::string best;
    move_with_pen(chosen, row, col, pen_for(cell, chosen.pen), target, best);
    const std::string repeat = csi_count(count - 1, 'b');
    if (caps_.repeat && count > 1 && repeat.size() < static_cast<std::size_t>(count - 1)) {
        best += ' ' + repeat;
    } else {
        best.append(static_cast<std::size_t>(count), ' ');
    }
    after_glyph(chosen, end);

    bool to_row_end = false;
    if (caps_.back_colour_erase) {
        const Pen erase_pen{state.pen_known ? state.pen.fg : std::uint8_t{7}, cell.bg, false,
                            false};
        State erased = state;
        std::string bytes;
        move_with_pen(erased, row, col, erase_pen, target, bytes);
        bool better = false;
        if (caps_.erase_line && !wider_than_area_ && blank_to_row_end(row, col, cell.bg, target)) {
            // Erasing to the row's end also does the runs further right.
            bytes += "\x1b[K";
            better = bytes.size() <= best.size();
            to_row_end = better;
        } else if (caps_.erase_chars) {
            bytes += csi_count(count, 'X');
            if (end < run_last) {
                bytes += horizontal(row, col, end + 1, erased.pen, true, target);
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

int ScreenEncoder::write_glyphs(State& state, int row, int col, int run_last, const Screen& target,
                                std::string& out) const {
    const Cell& cell = target.cell(row, col);
    move_with_pen(state, row, col, pen_for(cell, state.pen), target, out);
    append_glyph(cell, out);
    int end = col;
    const bool repeats = caps_.repeat && (glyph_size(cell) == 1 || caps_.repeat_beyond_ascii);
    while (repeats && end < run_last && target.cell(row, end + 1).ch == cell.ch &&
           looks_same(cell, target.cell(row, end + 1)))
        ++end;
    const int more = end - col;
    if (more > 0) {
        const std::string repeat = csi_count(more, 'b');
        if (repeat.size() < static_cast<std::size_t>(more) * glyph_size(cell)) {
            out += repeat;
        } else {
            for (int i = 0; i < more; ++i) append_glyph(cell, out);
        }
    }
    after_glyph(state, end);
    return end;
}

void ScreenEncoder::write_run(State& state, const Run& run, const Screen& target,
                              std::vector<Run>& runs, std::vector<bool>& done,
                              std::string& out) const {
    const int row = run.row;
    int col = run.first;
    while (col <= run.last) {
        const Cell& cell = target.cell(row, col);
        if (!shows_blank(cell)) {
            col = write_glyphs(state, row, col, run.last, target, out) + 1;
            continue;
        }
        int end = col;
        while (end < run.last && shows_blank(target.cell(row, end + 1)) &&
               target.cell(row, end + 1).bg == cell.bg)
            ++end;
        if (write_blanks(state, row, col, end, run.last, target, out)) {
            for (std::size_t i = 0; i < runs.size(); ++i)
                if (runs[i].row == row && runs[i].first >= col) done[i] = true;
            return;
        }
        col = end + 1;
    }
}

std::string ScreenEncoder::play(const Plan& plan, const std::vector<std::size_t>& order,
                                State& state, const Screen& target) const {
    std::string out = plan.prefix;
    state = plan.start;
    std::vector<Run> runs = plan.runs;
    std::vector<bool> done(runs.size(), false);
    for (std::size_t i : order) {
        if (done[i]) continue;
        done[i] = true;
        write_run(state, runs[i], target, runs, done, out);
    }
    if (target.cursor_visible()) {
        const int row = std::min(target.cursor_row(), rows_shown_);
        const int col = std::min(target.cursor_col(), Screen::kCols);
        out += motion(state, row, col, state.pen, target);
        state.row = row;
        state.col = col;
        state.cursor_known = true;
    }
    return out;
}

void ScreenEncoder::plan_order(Plan& plan, const Screen& target) const {
    const std::size_t n = plan.runs.size();
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    plan.bytes = play(plan, order, plan.end, target);

    auto try_order = [&](const std::vector<std::size_t>& candidate) {
        State end;
        std::string bytes = play(plan, candidate, end, target);
        if (bytes.size() < plan.bytes.size()) {
            plan.bytes = std::move(bytes);
            plan.end = end;
        }
    };
    if (n <= 1) return;
    if (n <= kExhaustiveRuns) {
        while (std::next_permutation(order.begin(), order.end())) try_order(order);
        return;
    }
    if (n > kGreedyRuns) return;

    // The cheapest next run each time, counting the colour change and motion to it.
    std::vector<std::size_t> greedy;
    std::vector<Run> runs = plan.runs;
    std::vector<bool> done(n, false);
    State state = plan.start;
    for (;;) {
        std::size_t best = n;
        std::size_t best_size = 0;
        State best_state;
        std::vector<bool> best_done;
        for (std::size_t i = 0; i < n; ++i) {
            if (done[i]) continue;
            State trial = state;
            std::vector<bool> trial_done = done;
            trial_done[i] = true;
            std::string bytes;
            write_run(trial, runs[i], target, runs, trial_done, bytes);
            if (best == n || bytes.size() < best_size) {
                best = i;
                best_size = bytes.size();
                best_state = trial;
                best_done = std::move(trial_done);
            }
        }
        if (best == n) break;
        greedy.push_back(best);
        state = best_state;
        done = std::move(best_done);
    }
    try_order(greedy);
}

int ScreenEncoder::find_runs(const Screen& target, const Cell* base, std::vector<Run>& runs) const {
    // Runs of one look each, so that the order search may write a run of one colour
    // before the one to its left.
    auto same_pen = [&](const Cell& a, const Cell& b) {
        if (shows_blank(a) || shows_blank(b))
            return shows_blank(a) == shows_blank(b) && a.bg == b.bg;
        return pen_for(a, Pen{}) == pen_for(b, Pen{});
    };
    int count = 0;
    for (int row = 1; row <= rows_shown_; ++row) {
        for (int col = 1; col <= Screen::kCols; ++col) {
            const Cell& was = base != nullptr ? *base : shown(row, col);
            const bool differs =
                (base == nullptr && !cells_known_) || !looks_same(was, target.cell(row, col));
            if (!differs) continue;
            ++count;
            if (!runs.empty() && runs.back().row == row && runs.back().last == col - 1 &&
                same_pen(target.cell(row, col - 1), target.cell(row, col))) {
                runs.back().last = col;
            } else {
                runs.push_back(Run{row, col, col});
            }
        }
    }
    return count;
}

ScreenEncoder::Plan ScreenEncoder::erase_all_plan(const Screen& target) const {
    // Everything erased in the background most blanks have, then the rest written.
    std::array<int, 8> blanks{};
    for (int row = 1; row <= rows_shown_; ++row)
        for (int col = 1; col <= Screen::kCols; ++col)
            if (shows_blank(target.cell(row, col))) ++blanks[target.cell(row, col).bg % 8U];
    const auto bg =
        static_cast<std::uint8_t>(std::max_element(blanks.begin(), blanks.end()) - blanks.begin());
    Plan plan;
    State start = state_;
    const Pen pen{start.pen_known ? start.pen.fg : std::uint8_t{7}, bg, false, false};
    append_sgr(start, pen, plan.prefix);
    plan.prefix += "\x1b[2J";
    start.pen = pen;
    start.pen_known = true;
    plan.start = start;
    const Cell blank{' ', static_cast<std::uint8_t>(pen.fg & 15U),
                     static_cast<std::uint8_t>(bg & 7U), false};
    find_runs(target, &blank, plan.runs);
    plan_order(plan, target);
    return plan;
}

void ScreenEncoder::encode(const Screen& target, std::string& out) {
    const bool want_visible = target.cursor_visible();
    // Hidden first, so that the cursor does not flicker over the cells being written.
    if (!want_visible && visibility_ != Visibility::kHidden) {
        out += "\x1b[?25l";
        visibility_ = Visibility::kHidden;
    }

    Plan plan;
    plan.start = state_;
    const int changed = find_runs(target, nullptr, plan.runs);
    plan_order(plan, target);
    if (caps_.back_colour_erase && caps_.erase_display && fills_terminal() &&
        changed >= kEraseAllFrom) {
        Plan erased = erase_all_plan(target);
        if (erased.bytes.size() < plan.bytes.size()) plan = std::move(erased);
    }

    out += plan.bytes;
    state_ = plan.end;
    for (int row = 1; row <= rows_shown_; ++row)
        for (int col = 1; col <= Screen::kCols; ++col) shown(row, col) = target.cell(row, col);
    cells_known_ = true;
    if (want_visible && visibility_ != Visibility::kVisible) {
        out += "\x1b[?25h";
        visibility_ = Visibility::kVisible;
    }
}

}  // namespace qolt
