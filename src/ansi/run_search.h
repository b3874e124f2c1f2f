// The changes of a frame as runs of cells, and the search for the order of writing them
// that costs the fewest bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ansi/encoder_setup.h"
#include "ansi/erase_plan.h"
#include "ansi/glyphs.h"
#include "ansi/motion.h"
#include "text/screen.h"

namespace qolt {

// A set of the screen's rows, one bit a row.
using RowMask = std::uint32_t;
inline constexpr RowMask row_bit(int row) { return RowMask{1} << (row - 1); }
inline constexpr RowMask ALL_ROWS = (RowMask{1} << Screen::ROWS) - 1;

// Consecutive cells of one row and one look that differ from what the terminal shows.
struct Run {
    int row;
    int first;
    int last;
};

struct RunPlan {
    std::string prefix;   // bytes before the runs: an erase of the whole screen, if any
    TerminalState start;  // what the terminal is in after the prefix
    std::vector<Run> runs;
    std::string bytes;  // the cheapest whole found
    TerminalState end;
};

class RunSearch {
public:
    RunSearch(const EncoderSetup& setup, const GlyphRules& glyphs, const Motion& motion,
              const ErasePlanner& erase)
        : setup_(setup), glyphs_(glyphs), motion_(motion), erase_(erase) {}

    // The changed runs of the `rows` chosen against `shown` (every cell when it is null), or
    // against `base` everywhere when that is given; the number of cells changed.
    int find_runs(const Screen& target, const Screen* shown, const Cell* base, RowMask rows,
                  std::vector<Run>& runs) const;
    // Fewer bytes than any order of the plan's runs can take.
    std::size_t least_bytes(const RunPlan& plan, const Screen& target) const;
    // Fewer bytes than writing these cells can take, their blanks counted or taken as free.
    std::size_t least_cells_bytes(const Screen& target, int row, int first, int last,
                                  bool blanks_count) const;
    // The cheapest order found for the plan's runs: its bytes and the state they leave.
    void plan_order(RunPlan& plan, const Screen& target) const;

private:
    // The character at `col` and its repeats up to `run_last`; the last column written.
    int write_glyphs(TerminalState& state, int row, int col, int run_last, const Screen& target,
                     std::string& out) const;
    void write_run(TerminalState& state, const Run& run, const Screen& target,
                   const std::vector<Run>& runs, std::vector<char>& done, std::string& out) const;
    // The plan's bytes in this order into `out`, and the state they leave.
    void play(const RunPlan& plan, const std::vector<std::size_t>& order, TerminalState& state,
              const Screen& target, std::string& out) const;
    // The colour change and the motion to the run's first cell, counted, not written.
    std::size_t reach_estimate(const TerminalState& state, const Run& run,
                               const Screen& target) const;
    // Where each row's runs begin in a plan, by row, and where the last row's end.
    using RowStarts = std::array<std::size_t, Screen::ROWS + 2>;
    // The first of the runs not done that reach_estimate finds cheapest to go on with from
    // `state`; the number of runs when none is left.
    std::size_t nearest_run(const RunPlan& plan, const TerminalState& state, const Screen& target,
                            const std::vector<char>& done, const RowStarts& row_start) const;
    // The plan's runs, the nearest next one each time by reach_estimate, into `out`.
    void play_nearest(const RunPlan& plan, TerminalState& state, const Screen& target,
                      std::string& out) const;
    // The cursor to where the target shows it, if it shows.
    void finish(TerminalState& state, const Screen& target, std::string& out) const;

    const EncoderSetup& setup_;
    const GlyphRules& glyphs_;
    const Motion& motion_;
    const ErasePlanner& erase_;
};

}  // namespace qolt
