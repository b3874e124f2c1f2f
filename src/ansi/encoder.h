// Screen model to terminal bytes: remembers what the terminal shows and
// writes only what differs, in the fewest bytes the terminal's repertoire allows.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "text/screen.h"

namespace qolt {

// What the terminal can do beyond cursor addressing, relative motion and colours,
// which every terminal the game runs on has. All off is safe everywhere.
struct TerminalCaps {
    // Erasing fills cells with the background in effect, not the terminal's default.
    bool back_colour_erase = false;
    bool erase_chars = false;    // ECH, CSI n X
    bool erase_line = false;     // EL, CSI K
    bool erase_display = false;  // ED, CSI J and CSI 2 J
    bool repeat = false;         // REP, CSI n b: the character before it n more times
    // REP after a character beyond ASCII too (tmux repeats ASCII only).
    bool repeat_beyond_ascii = false;
    bool reverse_index = false;    // RI, ESC M
    bool column_absolute = false;  // CHA, CSI n G
    bool row_absolute = false;     // VPA, CSI n d
    // xterm's mouse reporting (the entry has kmous); not the encoder's, the display's.
    bool mouse_reports = false;

    friend bool operator==(const TerminalCaps&, const TerminalCaps&) = default;
};

// Every capability the encoder knows how to use.
TerminalCaps all_capabilities();

class ScreenEncoder {
public:
    explicit ScreenEncoder(bool utf8 = true, const TerminalCaps& caps = {})
        : utf8_(utf8), caps_(caps) {}

    // Without UTF-8 the terminal gets ASCII only: 219 as a reverse-video blank, other
    // characters beyond ASCII as '?'.
    void set_utf8(bool utf8);
    // Any change forgets what the terminal shows.
    void set_capabilities(const TerminalCaps& caps);
    const TerminalCaps& capabilities() const { return caps_; }
    // `rows_shown`: the model's first rows that the terminal has (the rows below are never
    // written);
    // on a terminal wider than the area, writing column 80 leaves the cursor on column 81.
    // Erasing to the end of a row or of the screen is used only where it stays inside the
    // area. Any change forgets what the terminal shows.
    void set_geometry(int rows_shown, bool wider_than_area, bool taller_than_area = false);
    int rows_shown() const { return rows_shown_; }

    // Appends to `out` the bytes that bring the terminal from what it shows to `target`.
    void encode(const Screen& target, std::string& out);
    // Forgets the cells, colours, cursor position and cursor visibility, so that the
    // next encode repaints the whole area.
    void invalidate();
    // Appends the bytes that erase the whole terminal and put the cursor home, and
    // remembers what that leaves (blank in black where the terminal erases in the
    // colours in effect, otherwise unknown colours).
    void clear(std::string& out);

    // The colours and attributes the terminal writes with.
    struct Pen {
        std::uint8_t fg = 7;
        std::uint8_t bg = 0;
        bool blink = false;
        bool reverse = false;
        friend bool operator==(const Pen&, const Pen&) = default;
    };
    // What the encoder knows of the terminal between two cells.
    struct State {
        Pen pen;
        bool pen_known = false;
        int row = 1;
        int col = 1;  // 81 only on a wider terminal, after column 80 was written
        bool cursor_known = false;
    };

    // Where the terminal stands after the last encode, for measurements beside it.
    const State& state() const { return state_; }

private:
    // Consecutive cells of one row that differ from what the terminal shows.
    struct Run {
        int row;
        int first;
        int last;
    };
    struct Plan;

    void append_glyph(const Cell& cell, std::string& out) const;
    std::size_t glyph_size(const Cell& cell) const;
    // The pen nearest to `from` that shows `cell` as the model has it.
    Pen pen_for(const Cell& cell, const Pen& from) const;
    bool pen_shows(const Pen& pen, const Cell& cell) const;
    // Whether the terminal, showing `shown`, already looks like `wanted`.
    bool looks_same(const Cell& was, const Cell& wanted) const;
    static void append_sgr(const State& state, const Pen& to, std::string& out);
    // The cheapest bytes from the state's cursor to (row, col), given the pen that
    // would rewrite cells on the way.
    std::string motion(const State& state, int row, int col, const Pen& pen,
                       const Screen& target) const;
    std::string horizontal(int row, int from_col, int to_col, const Pen& pen, bool pen_known,
                           const Screen& target) const;
    std::string vertical(int from_row, int to_row) const;
    // Colour change and motion to (row, col) in the cheaper order; the state takes `need`.
    void move_with_pen(State& state, int row, int col, const Pen& need, const Screen& target,
                       std::string& out) const;
    static bool blank_to_row_end(int row, int col, std::uint8_t bg, const Screen& target);
    // Blanks of one background from `col` to `end`, as spaces or erased; true when erased
    // to the row's end.
    bool write_blanks(State& state, int row, int col, int end, int run_last, const Screen& target,
                      std::string& out) const;
    // The character at `col` and its repeats up to `run_last`; the last column written.
    int write_glyphs(State& state, int row, int col, int run_last, const Screen& target,
                     std::string& out) const;
    void write_run(State& state, const Run& run, const Screen& target, std::vector<Run>& runs,
                   std::vector<bool>& done, std::string& out) const;
    // The changed runs against what the terminal shows, or against `base` everywhere;
    // the number of cells changed.
    int find_runs(const Screen& target, const Cell* base, std::vector<Run>& runs) const;
    Plan erase_all_plan(const Screen& target) const;
    void plan_order(Plan& plan, const Screen& target) const;
    std::string play(const Plan& plan, const std::vector<std::size_t>& order, State& state,
                     const Screen& target) const;
    bool fills_terminal() const { return !wider_than_area_ && !taller_than_area_; }
    void after_glyph(State& state, int col) const;

    Cell& shown(int row, int col) {
        return shown_[static_cast<std::size_t>((row - 1) * Screen::kCols + (col - 1))];
    }
    const Cell& shown(int row, int col) const {
        return shown_[static_cast<std::size_t>((row - 1) * Screen::kCols + (col - 1))];
    }

    bool utf8_;
    TerminalCaps caps_;
    int rows_shown_ = Screen::kRows;
    bool wider_than_area_ = false;
    bool taller_than_area_ = false;

    std::array<Cell, Screen::kRows * Screen::kCols> shown_{};
    bool cells_known_ = false;
    State state_;
    enum class Visibility { kUnknown, kHidden, kVisible } visibility_ = Visibility::kUnknown;
};

}  // namespace qolt
