#include "ansi/run_search.h"

#include <algorithm>
#include <array>
#include <numeric>

#include "ansi/sequences.h"

namespace qolt {
namespace {

// Every order of this many runs or fewer is tried. Up to ESTIMATED_RUNS, the run nearest by
// the colour change and motion counted is taken each time; up to GREEDY_RUNS, the cheapest
// next run written out in full as well. Each order is kept only when it costs less than the
// rows top to bottom.
constexpr std::size_t EXHAUSTIVE_RUNS = 5;
constexpr std::size_t GREEDY_RUNS = 16;
constexpr std::size_t ESTIMATED_RUNS = 64;

}  // namespace

int RunSearch::write_glyphs(TerminalState& state, int row, int col, int run_last,
                            const Screen& target, std::string& out) const {
    const Cell& cell = target.cell(row, col);
    motion_.move_with_pen(state, row, col, glyphs_.pen_for(cell, state.pen), target, out);
    glyphs_.append(cell, out);
    int end = col;
    const bool repeats =
        setup_.caps.repeat && (glyphs_.size(cell) == 1 || setup_.caps.repeat_beyond_ascii);
    // The character must match as well as the look, because the repeat sends the first cell's
    // character again.
    while (repeats && end < run_last && target.cell(row, end + 1).ch == cell.ch &&
           glyphs_.looks_same(cell, target.cell(row, end + 1)))
        ++end;
    const int more = end - col;
    if (more > 0) {
        // Five more one-byte cells cost four bytes as a repeat (ESC [ 5 b) and win; four more
        // would also cost four, so they are written out. A three-byte character gains from two
        // more: four bytes against six.
        const std::string repeat = csi_count(more, 'b');
        if (repeat.size() < static_cast<std::size_t>(more) * glyphs_.size(cell)) {
            out += repeat;
        } else {
            for (int i = 0; i < more; ++i) glyphs_.append(cell, out);
        }
    }
    motion_.after_glyph(state, end);
    return end;
}

void RunSearch::write_run(TerminalState& state, const Run& run, const Screen& target,
                          const std::vector<Run>& runs, std::vector<char>& done,
                          std::string& out) const {
    const int row = run.row;
    int col = run.first;
    while (col <= run.last) {
        const Cell& cell = target.cell(row, col);
        if (!sent_blank(cell)) {
            col = write_glyphs(state, row, col, run.last, target, out) + 1;
            continue;
        }
        int end = col;
        while (end < run.last && sent_blank(target.cell(row, end + 1)) &&
               sent_bg(target.cell(row, end + 1)) == sent_bg(cell))
            ++end;
        if (erase_.write_blanks(state, row, col, end, run.last, target, out)) {
            for (std::size_t i = 0; i < runs.size(); ++i)
                if (runs[i].row == row && runs[i].first >= col) done[i] = 1;
            return;
        }
        col = end + 1;
    }
}

void RunSearch::play(const RunPlan& plan, const std::vector<std::size_t>& order,
                     TerminalState& state, const Screen& target, std::string& out) const {
    out = plan.prefix;
    state = plan.start;
    std::vector<char> done(plan.runs.size(), 0);
    for (std::size_t i : order) {
        if (done[i] != 0) continue;
        done[i] = 1;
        write_run(state, plan.runs[i], target, plan.runs, done, out);
    }
    finish(state, target, out);
}

std::size_t RunSearch::reach_estimate(const TerminalState& state, const Run& run,
                                      const Screen& target) const {
    const Pen need = glyphs_.pen_for(target.cell(run.row, run.first), state.pen);
    return sgr_size(state.known_pen(), need, glyphs_.colours()) +
           motion_.size_to(state, run.row, run.first, target);
}

void RunSearch::finish(TerminalState& state, const Screen& target, std::string& out) const {
    if (!target.cursor_visible()) return;
    const int row = std::min(target.cursor_row(), setup_.rows_shown);
    const int col = std::min(target.cursor_col(), Screen::COLS);
    motion_.to(state, row, col, state.pen, target, &out);
    state.row = row;
    state.col = col;
    state.cursor_known = true;
}

std::size_t RunSearch::nearest_run(const RunPlan& plan, const TerminalState& state,
                                   const Screen& target, const std::vector<char>& done,
                                   const RowStarts& row_start) const {
    // The first of the cheapest, as a look at every run in turn would find it.
    const std::size_t n = plan.runs.size();
    std::size_t best = n;
    std::size_t best_size = 0;
    const auto look_at_row = [&](int row) {
        const auto r = static_cast<std::size_t>(row);
        for (std::size_t i = row_start[r]; i < row_start[r + 1]; ++i) {
            if (done[i] != 0) continue;
            const std::size_t size = reach_estimate(state, plan.runs[i], target);
            if (best == n || size < best_size || (size == best_size && i < best)) {
                best = i;
                best_size = size;
            }
        }
    };
    // From the cursor's row outwards: any motion three rows away or more, or from an unknown
    // place, takes three bytes or more, so those rows are passed over once a nearer run costs
    // less.
    const int from = std::clamp(state.row, 1, Screen::ROWS);
    for (int d = 0; from - d >= 1 || from + d <= Screen::ROWS; ++d) {
        if (d >= 3 && best != n && best_size < 3) break;
        if (from + d <= Screen::ROWS) look_at_row(from + d);
        if (d > 0 && from - d >= 1) look_at_row(from - d);
    }
    return best;
}

void RunSearch::play_nearest(const RunPlan& plan, TerminalState& state, const Screen& target,
                             std::string& out) const {
    const std::size_t n = plan.runs.size();
    out = plan.prefix;
    state = plan.start;
    std::vector<char> done(n, 0);
    // Where each row's runs begin: they come in the rows' order.
    RowStarts row_start{};
    for (int row = 1, i = 0; row <= Screen::ROWS + 1; ++row) {
        while (static_cast<std::size_t>(i) < n && plan.runs[static_cast<std::size_t>(i)].row < row)
            ++i;
        row_start[static_cast<std::size_t>(row)] = static_cast<std::size_t>(i);
    }
    for (std::size_t best = 0; (best = nearest_run(plan, state, target, done, row_start)) < n;) {
        done[best] = 1;
        write_run(state, plan.runs[best], target, plan.runs, done, out);
    }
    finish(state, target, out);
}

void RunSearch::plan_order(RunPlan& plan, const Screen& target) const {
    const std::size_t n = plan.runs.size();
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    play(plan, order, plan.end, target, plan.bytes);

    std::string bytes;
    auto try_order = [&](const std::vector<std::size_t>& candidate) {
        TerminalState end;
        play(plan, candidate, end, target, bytes);
        if (bytes.size() < plan.bytes.size()) {
            std::swap(plan.bytes, bytes);
            plan.end = end;
        }
    };
    if (n <= 1) return;
    if (n <= EXHAUSTIVE_RUNS) {
        while (std::next_permutation(order.begin(), order.end())) try_order(order);
        return;
    }
    if (n > ESTIMATED_RUNS) return;
    {
        // The nearest next run each time, by the colour change and motion to it as counted.
        TerminalState end;
        play_nearest(plan, end, target, bytes);
        if (bytes.size() < plan.bytes.size()) {
            std::swap(plan.bytes, bytes);
            plan.end = end;
        }
    }
    if (n > GREEDY_RUNS) return;

    // The cheapest next run each time, each written out in full.
    std::vector<std::size_t> greedy;
    std::vector<char> done(n, 0);
    TerminalState state = plan.start;
    std::vector<char> trial_done;
    std::vector<char> best_done;
    std::string trial_bytes;
    for (;;) {
        std::size_t best = n;
        std::size_t best_size = 0;
        TerminalState best_state;
        for (std::size_t i = 0; i < n; ++i) {
            if (done[i] != 0) continue;
            TerminalState trial = state;
            trial_done = done;
            trial_done[i] = 1;
            trial_bytes.clear();
            write_run(trial, plan.runs[i], target, plan.runs, trial_done, trial_bytes);
            if (best == n || trial_bytes.size() < best_size) {
                best = i;
                best_size = trial_bytes.size();
                best_state = trial;
                std::swap(best_done, trial_done);
            }
        }
        if (best == n) break;
        greedy.push_back(best);
        state = best_state;
        std::swap(done, best_done);
    }
    try_order(greedy);
}

std::size_t RunSearch::least_cells_bytes(const Screen& target, int row, int first, int last,
                                         bool blanks_count) const {
    // Cells need their glyphs, or a repeat of them, or an erase; the motions and colour
    // changes between runs are not counted, for a run may start where the last one left
    // the cursor in the pen it needs.
    std::size_t least = 0;
    int col = first;
    while (col <= last) {
        const Cell& cell = target.cell(row, col);
        int end = col;
        while (end < last && target.cell(row, end + 1) == cell) ++end;
        const auto count = static_cast<std::size_t>(end - col + 1);
        if (sent_blank(cell)) {
            if (blanks_count) least += std::min<std::size_t>(count, ERASE_LINE_END.size());
        } else {
            const std::size_t glyph = glyphs_.size(cell);
            std::size_t bytes = count * glyph;
            if (setup_.caps.repeat && (glyph == 1 || setup_.caps.repeat_beyond_ascii) && count > 1)
                bytes = std::min(bytes, glyph + csi_count_size(static_cast<int>(count) - 1));
            least += bytes;
        }
        col = end + 1;
    }
    return least;
}

std::size_t RunSearch::least_bytes(const RunPlan& plan, const Screen& target) const {
    std::size_t least = plan.prefix.size();
    for (const Run& run : plan.runs)
        least += least_cells_bytes(target, run.row, run.first, run.last, true);
    return least;
}

int RunSearch::find_runs(const Screen& target, const Screen* shown, const Cell* base, RowMask rows,
                         std::vector<Run>& runs) const {
    // Runs of one look each, so that the order search may write a run of one colour
    // before the one to its left.
    int count = 0;
    for (int row = 1; row <= setup_.rows_shown; ++row) {
        if ((rows & row_bit(row)) == 0) continue;
        const std::span<const Cell, Screen::COLS> wanted = target.row_cells(row);
        const bool known = base != nullptr || shown != nullptr;
        for (std::size_t col = 0; col < Screen::COLS; ++col) {
            if (known && glyphs_.looks_same(base != nullptr ? *base : shown->row_cells(row)[col],
                                            wanted[col]))
                continue;
            ++count;
            const int at = static_cast<int>(col) + 1;
            if (!runs.empty() && runs.back().row == row && runs.back().last == at - 1 &&
                glyphs_.same_pen(wanted[col - 1], wanted[col])) {
                runs.back().last = at;
            } else {
                runs.push_back(Run{row, at, at});
            }
        }
    }
    return count;
}

}  // namespace qolt
