#include "ansi/run_search.h"

#include <algorithm>
#include <numeric>

#include "ansi/sequences.h"

namespace qolt {
namespace {

// Every order of this many runs or fewer is tried; up to GREEDY_RUNS the cheapest next
// run is taken each time; beyond that the rows go top to bottom.
constexpr std::size_t EXHAUSTIVE_RUNS = 5;
constexpr std::size_t GREEDY_RUNS = 16;

}  // namespace

int RunSearch::write_glyphs(TerminalState& state, int row, int col, int run_last,
                            const Screen& target, std::string& out) const {
    const Cell& cell = target.cell(row, col);
    motion_.move_with_pen(state, row, col, glyphs_.pen_for(cell, state.pen), target, out);
    glyphs_.append(cell, out);
    int end = col;
    const bool repeats =
        setup_.caps.repeat && (glyphs_.size(cell) == 1 || setup_.caps.repeat_beyond_ascii);
    while (repeats && end < run_last && target.cell(row, end + 1).ch == cell.ch &&
           glyphs_.looks_same(cell, target.cell(row, end + 1)))
        ++end;
    const int more = end - col;
    if (more > 0) {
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
                          std::vector<Run>& runs, std::vector<bool>& done, std::string& out) const {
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
                if (runs[i].row == row && runs[i].first >= col) done[i] = true;
            return;
        }
        col = end + 1;
    }
}

std::string RunSearch::play(const RunPlan& plan, const std::vector<std::size_t>& order,
                            TerminalState& state, const Screen& target) const {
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
        const int row = std::min(target.cursor_row(), setup_.rows_shown);
        const int col = std::min(target.cursor_col(), Screen::COLS);
        out += motion_.to(state, row, col, state.pen, target);
        state.row = row;
        state.col = col;
        state.cursor_known = true;
    }
    return out;
}

void RunSearch::plan_order(RunPlan& plan, const Screen& target) const {
    const std::size_t n = plan.runs.size();
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    plan.bytes = play(plan, order, plan.end, target);

    auto try_order = [&](const std::vector<std::size_t>& candidate) {
        TerminalState end;
        std::string bytes = play(plan, candidate, end, target);
        if (bytes.size() < plan.bytes.size()) {
            plan.bytes = std::move(bytes);
            plan.end = end;
        }
    };
    if (n <= 1) return;
    if (n <= EXHAUSTIVE_RUNS) {
        while (std::next_permutation(order.begin(), order.end())) try_order(order);
        return;
    }
    if (n > GREEDY_RUNS) return;

    // The cheapest next run each time, counting the colour change and motion to it.
    std::vector<std::size_t> greedy;
    std::vector<Run> runs = plan.runs;
    std::vector<bool> done(n, false);
    TerminalState state = plan.start;
    for (;;) {
        std::size_t best = n;
        std::size_t best_size = 0;
        TerminalState best_state;
        std::vector<bool> best_done;
        for (std::size_t i = 0; i < n; ++i) {
            if (done[i]) continue;
            TerminalState trial = state;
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

int RunSearch::find_runs(const Screen& target, const Screen* shown, const Cell* base, RowMask rows,
                         std::vector<Run>& runs) const {
    // Runs of one look each, so that the order search may write a run of one colour
    // before the one to its left.
    int count = 0;
    for (int row = 1; row <= setup_.rows_shown; ++row) {
        if ((rows & row_bit(row)) == 0) continue;
        const Cell* wanted = target.row_cells(row);
        const Cell* was = shown != nullptr ? shown->row_cells(row) : nullptr;
        for (int col = 0; col < Screen::COLS; ++col) {
            if (base != nullptr) {
                if (glyphs_.looks_same(*base, wanted[col])) continue;
            } else if (was != nullptr && glyphs_.looks_same(was[col], wanted[col])) {
                continue;
            }
            ++count;
            if (!runs.empty() && runs.back().row == row && runs.back().last == col &&
                glyphs_.same_pen(wanted[col - 1], wanted[col])) {
                runs.back().last = col + 1;
            } else {
                runs.push_back(Run{row, col + 1, col + 1});
            }
        }
    }
    return count;
}

}  // namespace qolt
