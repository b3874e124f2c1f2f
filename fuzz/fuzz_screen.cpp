// The screen model under a fuzzer-chosen sequence of operations. Each starts
// with one byte, whose low four bits choose it: 0 clear, 1-3 set_color (two
// bytes: foreground modulo 32, background modulo 17 where 16 is none), 4-6
// move_cursor (two bytes: row and column, taken into range), 7
// move_cursor_past_end (a row byte), 8-11 write (a length byte modulo 200,
// then the text), 12-14 line_end, 15 print_line (as write).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "text/screen.h"

namespace {

using qolt::Cell;
using qolt::Screen;
using qolt::fuzz::escaped;
using qolt::fuzz::require;

std::string place(int row, int col) {
    return "(" + std::to_string(row) + ", " + std::to_string(col) + ")";
}

// Reads the colours at the moment of the call, so a check built on it has to run before the next
// set_color. The cast makes a character above 127 compare by its byte value, whatever the sign of
// char.
Cell in_effect(const Screen& screen, char c) {
    return Cell{static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(screen.foreground()),
                static_cast<std::uint8_t>(screen.background()), screen.blinking()};
}

// The cells are copied, so the result still holds the old row after the screen changes. Column c
// is found at index c - 1.
std::vector<Cell> row_cells(const Screen& screen, int row) {
    std::vector<Cell> cells;
    for (int col = 1; col <= Screen::COLS; ++col) cells.push_back(screen.cell(row, col));
    return cells;
}

// Where each character of a write lands, on the screen as it stands after the
// write: a character that would go past column 80 goes on at the next row, or
// at row 24 once rows 1-24 have scrolled up; later scrolls move it up too.
struct Landing {
    int row;  // 0 once scrolled off the top
    int col;
};

// Works in two passes, because how far a character moves up is known only when the scrolls of the
// whole write have been counted. Two characters from (24, 80): the first is noted at (24, 80) with
// 0 scrolls before it, the second wraps, scrolls and is noted at (24, 1) with 1. With 1 scroll in
// all, the first ends at (23, 80) and the second stays at (24, 1).
std::vector<Landing> landings(int row, int col, std::size_t length) {
    struct Written {
        int row;
        int col;
        int scrolls_before;
    };
    std::vector<Written> written;
    int scrolls = 0;
    for (std::size_t i = 0; i < length; ++i) {
        // The wrap waits until another character needs a place, so a text that ends in column 80
        // causes no scroll. A write that starts in column 81 wraps before its first character.
        if (col > Screen::COLS) {
            col = 1;
            // Row 25 takes this branch too: text running off its end scrolls rows 1 to 24 and goes
            // on at row 24.
            if (row >= Screen::SCROLL_ROWS) {
                ++scrolls;
                row = Screen::SCROLL_ROWS;
            } else {
                ++row;
            }
        }
        written.push_back({row, col, scrolls});
        ++col;
    }
    std::vector<Landing> out;
    for (const Written& w : written) {
        // Characters on row 25 stay put, as scrolling does not reach that row. The others rise by
        // the scrolls that came after them: with 3 in all and 1 before it, a character moves up 2
        // rows.
        const int moved = w.row > Screen::SCROLL_ROWS ? 0 : scrolls - w.scrolls_before;
        out.push_back({w.row - moved > 0 ? w.row - moved : 0, w.col});
    }
    return out;
}

// Takes the screen after the write, but the cursor position and row 25 from before it. It has to
// run before a line_end or another write, whose scrolls landings would not have counted.
void check_write(const Screen& screen, std::string_view text, int row, int col,
                 const std::vector<Cell>& last_row_before, const std::string& log) {
    const std::vector<Landing> landed = landings(row, col, text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const Landing at = landed[i];
        if (at.row == 0) continue;
        require(screen.cell(at.row, at.col) == in_effect(screen, text[i]),
                "a written cell shows its character in the colours in effect", [&] {
                    return log + "\ncharacter " + std::to_string(i) + " at " +
                           place(at.row, at.col);
                });
    }
    // On row 25 only the cells the write reached may change.
    for (int c = 1; c <= Screen::COLS; ++c) {
        // Five characters from column 78 of row 25 reach columns 78 to 80, and the other two go to
        // row 24. From column 81 no column is reached, so the whole row must be unchanged. The
        // test c >= col comes first and keeps the difference from being negative when it is cast.
        const bool reached =
            row == Screen::ROWS && c >= col && static_cast<std::size_t>(c - col) < text.size();
        if (reached) continue;
        require(screen.cell(Screen::ROWS, c) == last_row_before[static_cast<std::size_t>(c - 1)],
                "row 25 changes only where a write on it reaches",
                [&] { return log + "\ncolumn " + std::to_string(c); });
    }
    if (!text.empty()) {
        // The column is tested first, so that the cell lookup is not made with column 0. After a
        // character in column 80 the cursor is in column 81, and the cell looked at is column 80.
        require(
            screen.cursor_col() >= 2 && screen.cell(screen.cursor_row(), screen.cursor_col() - 1) ==
                                            in_effect(screen, text.back()),
            "the cursor stands just after the last character written",
            [&] { return log + "\ncursor " + place(screen.cursor_row(), screen.cursor_col()); });
    }
}

}  // namespace

// Applies the operations to one screen kept for the whole input, so each starts from the cursor,
// colours and cells the earlier ones left. The log collects every operation so far, which lets a
// failed check show the full sequence.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qolt::fuzz::Input input(data, size);
    Screen screen;
    std::string log;
    // The cursor stands past column 80 only when the last operation that moved
    // it wrote a character in column 80 or put it past the end.
    bool past_end_allowed = false;

    while (!input.empty()) {
        // Taken before the operation runs: the checks below compare against this row and work out
        // landings from this cursor.
        const std::vector<Cell> last_row = row_cells(screen, Screen::ROWS);
        const int row = screen.cursor_row();
        const int col = screen.cursor_col();
        bool last_row_may_change = false;
        const unsigned op = input.byte() % 16U;

        if (op == 0) {
            log += "clear; ";
            screen.clear();
            last_row_may_change = true;
            past_end_allowed = false;
            // Built after the clear, from the colours then in effect.
            const Cell blank = in_effect(screen, ' ');
            for (int r = 1; r <= Screen::ROWS; ++r) {
                for (int c = 1; c <= Screen::COLS; ++c) {
                    require(screen.cell(r, c) == blank, "clear blanks every cell in the colours",
                            [&] { return log + "\nat " + place(r, c); });
                }
            }
            require(screen.cursor_row() == 1 && screen.cursor_col() == 1,
                    "clear puts the cursor at the top left", [&] { return log; });
        } else if (op <= 3) {
            const int fg = input.byte() % 32;
            const int bg_choice = input.byte() % 17;
            const std::optional<int> bg =
                bg_choice == 16 ? std::nullopt : std::optional<int>(bg_choice);
            log += "colour " + std::to_string(fg) + "/" + (bg ? std::to_string(*bg) : "-") + "; ";
            const int bg_before = screen.background();
            screen.set_color(fg, bg);
            // Foreground 30 must read back as 14 with blinking on, and background 9 as 1. With no
            // background given, the one in effect before must remain.
            require(screen.foreground() == fg % 16 && screen.blinking() == (fg >= 16) &&
                        screen.background() == (bg ? *bg % 8 : bg_before),
                    "the colours in effect are the ones set", [&] { return log; });
        } else if (op <= 6) {
            const int to_row = input.byte() % Screen::ROWS + 1;
            const int to_col = input.byte() % Screen::COLS + 1;
            log += "move " + place(to_row, to_col) + "; ";
            screen.move_cursor(to_row, to_col);
            past_end_allowed = false;
            require(screen.cursor_row() == to_row && screen.cursor_col() == to_col,
                    "the cursor goes where it is moved", [&] { return log; });
        } else if (op == 7) {
            const int to_row = input.byte() % Screen::ROWS + 1;
            log += "past the end of row " + std::to_string(to_row) + "; ";
            screen.move_cursor_past_end(to_row);
            past_end_allowed = true;
            require(screen.cursor_row() == to_row && screen.cursor_col() == Screen::COLS + 1,
                    "the cursor goes past the end of the row", [&] { return log; });
        } else if (op <= 11 || op == 15) {
            const std::string_view text = input.bytes(input.byte() % 200U);
            log += (op == 15 ? "print_line \"" : "write \"") + escaped(text) + "\" at " +
                   place(row, col) + "; ";
            screen.write(text);
            check_write(screen, text, row, col, last_row, log);
            // An empty text leaves the flag as it was. The flag permits column 81 but does not
            // demand it.
            if (!text.empty()) past_end_allowed = true;
            if (op == 15) {
                // Read after the write and before line_end, since the text may have wrapped to a
                // lower row than the one it started on.
                const int written_row = screen.cursor_row();
                screen.line_end();
                require(screen.cursor_col() == 1 &&
                            screen.cursor_row() == (written_row < Screen::SCROLL_ROWS
                                                        ? written_row + 1
                                                        : Screen::SCROLL_ROWS),
                        "a line end goes to column 1 of the next row, or scrolls",
                        [&] { return log; });
                past_end_allowed = false;
            }
            // For a write begun on row 25, check_write has already compared the columns it did not
            // reach. From any other row the whole of row 25 must still match below, after the line
            // end as well.
            last_row_may_change = row == Screen::ROWS;
        } else {
            log += "line_end; ";
            screen.line_end();
            past_end_allowed = false;
            // From row 23 the cursor goes to row 24; from row 24 or 25 it ends on row 24.
            require(screen.cursor_col() == 1 &&
                        screen.cursor_row() ==
                            (row < Screen::SCROLL_ROWS ? row + 1 : Screen::SCROLL_ROWS),
                    "a line end goes to column 1 of the next row, or scrolls", [&] { return log; });
        }

        require(screen.cursor_row() >= 1 && screen.cursor_row() <= Screen::ROWS &&
                    screen.cursor_col() >= 1 && screen.cursor_col() <= Screen::COLS + 1,
                "the cursor stays on the screen", [&] {
                    return log + "\ncursor " + place(screen.cursor_row(), screen.cursor_col());
                });
        require(screen.cursor_col() <= Screen::COLS || past_end_allowed,
                "the cursor is past column 80 only after a character written there",
                [&] { return log; });
        if (!last_row_may_change) {
            // Runs after set_color too, so a colour change must leave the cells already on row 25
            // as they were.
            require(row_cells(screen, Screen::ROWS) == last_row, "row 25 does not move",
                    [&] { return log; });
        }
    }
    return 0;
}
