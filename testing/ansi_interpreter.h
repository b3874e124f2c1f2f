// For tests: a tiny terminal that understands only what the game may send to a
// terminal of the given capabilities (cursor motion, SGR colours, cursor visibility,
// autowrap, UTF-8, and the erase, repeat and absolute motions the capabilities
// allow) and complains about anything else, so that the bytes can be read back as
// cells and colours.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ansi/capabilities.h"
#include "text/cp437.h"
#include "text/screen.h"

namespace qolt::testing {

// Bytes go in through feed and run through a small state machine that updates a grid of cells, a
// cursor and a pen; input it does not accept is added to a list of errors and reading goes on. The
// pen holds what the SGR codes set and is copied into a cell with each character written.
// difference then compares the grid with a Screen, translating the model's CP437 characters and PC
// colours into code points and SGR codes; without colours it leaves the cells to
// attribute_difference. It does not look at the errors, so a test has to check those separately.
struct TermCell {
    char32_t cp = U' ';
    int fg = 0;  // the SGR code that set it (30-37, 90-97); 0: the terminal's default
    int bg = 0;  // 40-47 or 100-107; 0: the terminal's default
    bool blink = false;
    bool reverse = false;
    bool bold = false;
};

// Rows and columns count from 1 throughout. The parser state lives in members between bytes, which
// lets one sequence or character arrive split over several calls of feed.
class AnsiInterpreter {
public:
    // `strict`: inside the game's area, where a reset must come with colours, the
    // terminal's default colours (39, 49) are never used, and nothing is erased with
    // blink or reverse video in effect. Sequences beyond `caps` are errors; without
    // back-colour erase, erased cells take the terminal's default colours.
    AnsiInterpreter(int rows, int cols, bool strict = true, const TerminalCaps& caps = {})
        : rows_(rows),
          cols_(cols),
          strict_(strict),
          caps_(caps),
          cells_(static_cast<std::size_t>(rows * cols)) {}

    void feed(std::string_view bytes) {
        for (char c : bytes) take(static_cast<unsigned char>(c));
    }

    // Fills every cell with a character in the default colours, as a terminal that
    // shows something else entirely.
    void scribble(char32_t cp) {
        // Only the cells, the pen and the right to repeat a character are reset; the cursor, the
        // modes and the errors so far stay as they were.
        for (TermCell& cell : cells_) cell = TermCell{cp, 0, 0, false, false};
        pen_ = TermCell{};
        after_char_ = false;
    }

    // Cells lie row after row: with 80 columns, (2, 1) is index 80. The position is not checked,
    // so it must lie within the grid.
    const TermCell& cell(int row, int col) const {
        return cells_[static_cast<std::size_t>((row - 1) * cols_ + (col - 1))];
    }
    int cursor_row() const { return row_; }
    int cursor_col() const { return col_; }
    bool cursor_visible() const { return cursor_visible_; }
    bool autowrap() const { return autowrap_; }
    // The keypad and the cursor keys in application mode (DECKPAM, DECCKM).
    bool keypad_application() const { return keypad_application_ && cursor_keys_application_; }
    // Mouse buttons reported (1000), and in SGR's form (1006).
    bool mouse_buttons() const { return mouse_buttons_; }
    bool mouse_sgr() const { return mouse_sgr_; }
    const TermCell& pen() const { return pen_; }
    // Counts the line feeds, written or caused by a wrap, that came on the bottom row and so
    // pushed the top row out.
    int scrolls() const { return scrolls_; }
    const TerminalCaps& caps() const { return caps_; }
    const std::vector<std::string>& errors() const { return errors_; }
    // Sets the cursor without a sequence and without clamping. The position must be on the grid,
    // because put turns it straight into an index.
    void move_to(int row, int col) {
        row_ = row;
        col_ = col;
    }

private:
    // GROUND takes characters and controls, ESCAPE the byte after ESC, CSI the parameters up to
    // the final byte, UTF8 the continuation bytes of a character.
    enum class State { GROUND, ESCAPE, CSI, UTF8 };

    void error(std::string what) { errors_.push_back(std::move(what)); }

    void take(unsigned char b) {
        switch (state_) {
        case State::GROUND: ground(b); break;
        case State::ESCAPE:
            // An escape ends with this byte unless it is '[', which alone leads on into a CSI
            // sequence.
            state_ = State::GROUND;
            if (b == '[') {
                state_ = State::CSI;
                params_.clear();
            } else if (b == 'M' && caps_.reverse_index) {
                wrap_pending_ = false;
                after_char_ = false;
                // A terminal would scroll its contents down here; this one records an error and
                // leaves the cursor and the cells alone.
                if (row_ == 1) {
                    error("reverse index on the top row scrolls");
                } else {
                    --row_;
                }
            } else if (b == '=' || b == '>') {
                keypad_application_ = b == '=';
                after_char_ = false;
            } else {
                error("unknown escape ESC " + std::string(1, static_cast<char>(b)));
                after_char_ = false;
            }
            break;
        case State::CSI:
            // Only digits, ';' and '?' are collected, and any other byte ends the sequence as its
            // final. numbers depends on this when it subtracts '0' from what is not a ';'.
            if ((b >= '0' && b <= '9') || b == ';' || b == '?') {
                params_.push_back(static_cast<char>(b));
            } else {
                csi(static_cast<char>(b));
                state_ = State::GROUND;
            }
            break;
        case State::UTF8:
            // The byte that broke the character is read again as a fresh one, so that an ESC after
            // a truncated character still starts its sequence.
            if ((b & 0xC0U) != 0x80U) {
                error("broken UTF-8");
                state_ = State::GROUND;
                ground(b);
                break;
            }
            // Each continuation byte adds six bits. E2 96 88 starts as 0x2, becomes 0x96 and ends
            // as 0x2588, the full block.
            utf8_cp_ = (utf8_cp_ << 6U) | (b & 0x3FU);
            if (--utf8_left_ == 0) {
                state_ = State::GROUND;
                put(utf8_cp_);
            }
            break;
        }
    }

    void ground(unsigned char b) {
        // ESC leaves after_char_ as it is, since a repeat sequence beginning here must still be
        // able to see that a character came just before. The branch or csi call that ends the
        // escape clears it.
        if (b == 0x1B) {
            state_ = State::ESCAPE;
            return;
        }
        after_char_ = false;
        if (b == '\b') {
            wrap_pending_ = false;
            // With a wrap pending the cursor still stands in the last column, so a backspace goes
            // to the one before it: from 80 to 79.
            col_ = std::max(1, col_ - 1);
        } else if (b == '\r') {
            wrap_pending_ = false;
            col_ = 1;
        } else if (b == '\n') {
            wrap_pending_ = false;
            // A line feed keeps the column; only '\r' returns to column 1.
            line_feed();
        } else if (b < 0x20 || b == 0x7F) {
            error("control byte " + std::to_string(b));
        } else if (b < 0x80) {
            put(b);
        } else if ((b & 0xE0U) == 0xC0U) {
            // The lead byte of a two-byte character carries five bits, that of a three-byte one
            // four.
            utf8_cp_ = b & 0x1FU;
            utf8_left_ = 1;
            state_ = State::UTF8;
        } else if ((b & 0xF0U) == 0xE0U) {
            utf8_cp_ = b & 0x0FU;
            utf8_left_ = 2;
            state_ = State::UTF8;
        } else {
            // Stray continuation bytes and the leads of four-byte characters end up here.
            error("unexpected byte " + std::to_string(b));
        }
    }

    void line_feed() {
        if (row_ < rows_) {
            ++row_;
            return;
        }
        ++scrolls_;
        // Copying forwards is right for this overlap, as each row moves to a lower place. The row
        // that comes free at the bottom is treated as erased, so the pen's background and the
        // strict checks apply to it.
        std::copy(cells_.begin() + cols_, cells_.end(), cells_.begin());
        std::fill(cells_.end() - cols_, cells_.end(), erased());
    }

    void put(char32_t cp) {
        // The wrap is put off until another character comes. On 80 columns the 80th character
        // leaves the cursor in column 80, and the 81st moves to column 1 of the next row first,
        // scrolling if that was the bottom row.
        if (wrap_pending_) {
            wrap_pending_ = false;
            col_ = 1;
            line_feed();
        }
        TermCell& cell = cells_[static_cast<std::size_t>((row_ - 1) * cols_ + (col_ - 1))];
        cell = pen_;
        cell.cp = cp;
        last_cp_ = cp;
        after_char_ = true;
        // Without autowrap the cursor stays in the last column and further characters overwrite
        // that cell.
        if (col_ < cols_) {
            ++col_;
        } else if (autowrap_) {
            wrap_pending_ = true;
        }
    }

    // What an erase leaves in a cell.
    TermCell erased() {
        // Reports as well as returns, hence not const. In strict mode any erase, and any scroll,
        // with these attributes in the pen is an error.
        if (strict_ && (pen_.blink || pen_.reverse || pen_.bold))
            error("erase with blink, reverse video or bold");
        if (!caps_.back_colour_erase) return TermCell{};
        return TermCell{U' ', pen_.fg, pen_.bg, pen_.blink, pen_.reverse, pen_.bold};
    }

    // Both columns are included, and the end is cut to the row's width. The cursor does not move.
    void erase(int row, int from_col, int to_col) {
        const TermCell blank = erased();
        for (int col = from_col; col <= std::min(to_col, cols_); ++col)
            cells_[static_cast<std::size_t>((row - 1) * cols_ + (col - 1))] = blank;
    }

    // An empty text gives one -1, and "5;;7" gives 5, -1, 7, so callers can tell an omitted
    // parameter from a 0. Capping at 100000 keeps a long run of digits from overflowing the int.
    std::vector<int> numbers(std::string_view text) const {
        std::vector<int> out;
        int value = -1;
        for (char c : text) {
            if (c == ';') {
                out.push_back(value);
                value = -1;
            } else {
                value = std::min((value < 0 ? 0 : value * 10) + (c - '0'), 100000);
            }
        }
        out.push_back(value);
        return out;  // -1 for an empty parameter
    }

    void csi(char final) {
        // A repeat counts only straight after a character, and never twice.
        const bool repeat_allowed = after_char_;
        // Cleared for every sequence, a mere colour change included. After one in the last column,
        // the next character therefore overwrites that column instead of wrapping.
        after_char_ = false;
        wrap_pending_ = false;
        std::string_view text = params_;
        const bool private_mode = !text.empty() && text.front() == '?';
        if (private_mode) text.remove_prefix(1);
        if (text.find('?') != std::string_view::npos) {
            error("misplaced ? in CSI " + std::string(text));
            return;
        }
        std::vector<int> p = numbers(text);
        // A missing, empty or zero parameter counts as 1, so "CSI H" goes to the top left and "CSI
        // C" moves one column.
        auto count = [&p](std::size_t i) { return i < p.size() && p[i] > 0 ? p[i] : 1; };
        auto one_parameter = [&] {
            // This only records the error; the sequence still takes effect with its first
            // parameter.
            if (p.size() > 1) error(std::string("more than one parameter for CSI ") + final);
        };
        if (private_mode) {
            // One mode per sequence: a list such as "?7;25h" is refused as a whole and changes
            // nothing.
            if ((final != 'h' && final != 'l') || p.size() != 1) {
                error("unknown private mode sequence ?" + std::string(text) + final);
                return;
            }
            const bool on = final == 'h';
            if (p[0] == 25) {
                cursor_visible_ = on;
            } else if (p[0] == 7) {
                autowrap_ = on;
            } else if (p[0] == 1) {
                cursor_keys_application_ = on;
            } else if (p[0] == 1000) {
                mouse_buttons_ = on;
            } else if (p[0] == 1006) {
                mouse_sgr_ = on;
            } else {
                error("unknown private mode " + std::to_string(p[0]));
            }
            return;
        }
        switch (final) {
        case 'H':
            if (p.size() > 2) error("CUP with more than two parameters");
            // Positions past the edge are clamped without an error, here and in the relative and
            // absolute motions below.
            row_ = std::min(count(0), rows_);
            col_ = std::min(count(1), cols_);
            break;
        case 'A':
            one_parameter();
            row_ = std::max(1, row_ - count(0));
            break;
        case 'B':
            one_parameter();
            row_ = std::min(rows_, row_ + count(0));
            break;
        case 'C':
            one_parameter();
            col_ = std::min(cols_, col_ + count(0));
            break;
        case 'D':
            one_parameter();
            col_ = std::max(1, col_ - count(0));
            break;
        case 'G':
            // Returning here leaves the cursor where it was, so a motion the terminal lacks also
            // tends to show up as misplaced cells later.
            if (!caps_.column_absolute) return error("CHA beyond the capabilities");
            one_parameter();
            col_ = std::min(count(0), cols_);
            break;
        case 'd':
            if (!caps_.row_absolute) return error("VPA beyond the capabilities");
            one_parameter();
            row_ = std::min(count(0), rows_);
            break;
        case 'b':
            if (!caps_.repeat) return error("REP beyond the capabilities");
            if (!repeat_allowed) return error("REP not straight after a character");
            if (last_cp_ >= 0x80 && !caps_.repeat_beyond_ascii)
                return error("REP of a character beyond ASCII");
            one_parameter();
            // From column 71 of 80, ten repeats end exactly in column 80 (70 + 10) and pass;
            // eleven give 81 and are reported, though still written.
            if (strict_ && col_ - 1 + count(0) > cols_) error("REP past the row's end");
            for (int i = 0; i < count(0); ++i) put(last_cp_);
            // put has just set this again for the repeated characters, which would let a second
            // repeat follow the first.
            after_char_ = false;
            break;
        case 'X':
            // Outside strict mode the erases are accepted whatever the capabilities say; absolute
            // motions and repeats are not.
            if (!caps_.erase_chars && strict_) return error("ECH beyond the capabilities");
            one_parameter();
            // The range is inclusive, hence the -1: three characters from column 5 are columns 5
            // to 7.
            erase(row_, col_, col_ + count(0) - 1);
            break;
        case 'K':
            if (!caps_.erase_line && strict_) return error("EL beyond the capabilities");
            if (p.size() != 1 || p[0] > 0) return error("EL other than to the row's end");
            erase(row_, col_, cols_);
            break;
        case 'J':
            if (!caps_.erase_display && strict_) return error("ED beyond the capabilities");
            if (p.size() != 1 || (p[0] != -1 && p[0] != 0 && p[0] != 2))
                return error("ED other than below or all");
            if (p[0] == 2) {
                for (int row = 1; row <= rows_; ++row) erase(row, 1, cols_);
            } else {
                // Below means the rest of the cursor's row, the cursor's own cell included, and
                // then every full row under it.
                erase(row_, col_, cols_);
                for (int row = row_ + 1; row <= rows_; ++row) erase(row, 1, cols_);
            }
            break;
        case 'm': sgr(p); break;
        default: error(std::string("unknown CSI final ") + final);
        }
    }

    // Codes act from left to right on the pen, and cells already written keep their look. The
    // three flags cover this one sequence only, so colours sent in a later one do not make up for
    // a bare reset.
    void sgr(const std::vector<int>& codes) {
        bool reset = false;
        bool fg_set = false;
        bool bg_set = false;
        // Takes in 38, 39, 48 and 49 too, so on a terminal without colours even a return to the
        // default colours is an error.
        const auto colour = [](int code) {
            return (code >= 30 && code <= 39) || (code >= 40 && code <= 49) ||
                   (code >= 90 && code <= 97) || (code >= 100 && code <= 107);
        };
        for (int code : codes) {
            if (caps_.no_colour && colour(code)) {
                error("colour " + std::to_string(code) + " to a terminal without colours");
            } else if (code <= 0) {
                // Covers an empty parameter, read as -1, as well as 0: a plain "CSI m" is a reset.
                pen_ = TermCell{};
                reset = true;
            } else if (code == 1 || code == 22) {
                // Bold, blink and reverse are held against the capabilities only on a terminal
                // without colours, and the code takes effect even when reported.
                if (caps_.no_colour && !caps_.bold) error("bold beyond the capabilities");
                pen_.bold = code == 1;
            } else if ((code >= 30 && code <= 37) || (code >= 90 && code <= 97)) {
                pen_.fg = code;
                fg_set = true;
            } else if ((code >= 40 && code <= 47) || (code >= 100 && code <= 107)) {
                pen_.bg = code;
                bg_set = true;
            } else if (code == 5 || code == 25) {
                if (caps_.no_colour && !caps_.blink) error("blink beyond the capabilities");
                pen_.blink = code == 5;
            } else if (code == 7 || code == 27) {
                if (caps_.no_colour && !caps_.reverse_video)
                    error("reverse beyond the capabilities");
                pen_.reverse = code == 7;
            } else if (!strict_ && (code == 39 || code == 49)) {
                (code == 39 ? pen_.fg : pen_.bg) = 0;
            } else {
                // In strict mode 39 and 49 land here.
                error("unexpected SGR " + std::to_string(code));
            }
        }
        // "0;37;44" passes, while "0" or "0;37" is reported. Without colours the rule is dropped,
        // since no colour could be sent.
        if (strict_ && !caps_.no_colour && reset && !(fg_set && bg_set))
            error("reset without colours after it");
    }

    int rows_;
    int cols_;
    bool strict_;
    TerminalCaps caps_;
    std::vector<TermCell> cells_;
    TermCell pen_;
    int row_ = 1;
    int col_ = 1;
    // While this is set, col_ stays at cols_, the column of the character just written.
    bool wrap_pending_ = false;
    bool cursor_visible_ = true;
    bool autowrap_ = true;
    bool keypad_application_ = false;
    bool mouse_buttons_ = false;
    bool mouse_sgr_ = false;
    bool cursor_keys_application_ = false;
    int scrolls_ = 0;
    State state_ = State::GROUND;
    std::string params_;
    char32_t utf8_cp_ = 0;
    // How many continuation bytes the character in utf8_cp_ still needs.
    int utf8_left_ = 0;
    char32_t last_cp_ = U' ';
    bool after_char_ = false;  // nothing but a character since the last control or sequence
    std::vector<std::string> errors_;
};

// The SGR codes of the PC palette.
inline int expected_fg_code(int pc) {
    // The PC palette numbers blue 1 and red 4, SGR the other way round, so PC 1 is 34 and PC 4 is
    // 31. Entries 8 to 15 are the bright colours. The index must be 0 to 15.
    static constexpr int CODES[16] = {30, 34, 32, 36, 31, 35, 33, 37,
                                      90, 94, 92, 96, 91, 95, 93, 97};
    return CODES[pc];
}
inline int expected_bg_code(int pc) {
    static constexpr int CODES[16] = {40,  44,  42,  46,  41,  45,  43,  47,
                                      100, 104, 102, 106, 101, 105, 103, 107};
    return CODES[pc];
}

// How a terminal without colours shows a cell of the model: red (the cursor, the mines) in
// reverse video, or bold without it; blinking with blink, or bold without it; a solid block
// as a blank in reverse video, the red one as a blank.
inline std::string attribute_difference(const TermCell& t, const Cell& m, bool utf8,
                                        const TerminalCaps& caps) {
    constexpr int RED = 4;
    // The remainder makes bright red, 12, count as red like 4.
    const bool red = m.fg % 8 == RED;
    const bool solid = m.ch == 219 && !m.blink;
    // Such a terminal must be left in its default colours.
    if (t.fg != 0 || t.bg != 0) return "a colour";
    // A blank may carry nothing but reverse video, and that only for a solid block that is not
    // red. Where reverse video is missing, both kinds of block are expected as plain blanks.
    if (cp437_to_unicode(m.ch) == U' ' || m.ch == 0 || solid) {
        if (t.cp != U' ' || t.blink || t.bold) return "no blank";
        if (t.reverse != (solid && !red && caps.reverse_video)) return "reverse differs";
        return {};
    }
    char32_t want = cp437_to_unicode(m.ch);
    bool reverse = !m.blink && red && caps.reverse_video;
    // Only a blinking full block gets here, the steady one having been dealt with above. Without
    // UTF-8 it becomes a reversed blank, and other characters beyond ASCII a question mark.
    if (!utf8 && m.ch == 219) {
        want = U' ';
        reverse = caps.reverse_video;
    } else if (!utf8 && want >= 0x80) {
        want = U'?';
    }
    const bool blink = m.blink && caps.blink;
    // Bold stands in for whichever attribute is missing: a blinking cell without blink, or a
    // steady red one without reverse video. A blinking red cell counts as blinking only, so it is
    // never expected in reverse for being red.
    const bool bold =
        caps.bold && ((m.blink && !caps.blink) || (!m.blink && red && !caps.reverse_video));
    if (t.cp != want) return "character differs";
    if (t.reverse != reverse) return "reverse differs";
    if (t.blink != blink) return "blink differs";
    if (t.bold != bold) return "bold differs";
    return {};
}

// Empty when the terminal's first `rows` rows show the model's rows from `first_row` on
// (cells, colours and the cursor), otherwise the first difference. A blank shows its
// background alone, never blinking. A terminal without colours shows the attributes that
// stand in for them.
inline std::string difference(const AnsiInterpreter& term, const Screen& model, int rows, bool utf8,
                              int first_row = 1) {
    // The capability is part of both loop conditions, so just one of the two loops runs.
    for (int row = 1; row <= rows && term.caps().no_colour; ++row) {
        for (int col = 1; col <= Screen::COLS; ++col) {
            const std::string fault = attribute_difference(
                term.cell(row, col), model.cell(row + first_row - 1, col), utf8, term.caps());
            if (!fault.empty())
                return fault + " at (" + std::to_string(row) + "," + std::to_string(col) + ")";
        }
    }
    for (int row = 1; row <= rows && !term.caps().no_colour; ++row) {
        for (int col = 1; col <= Screen::COLS; ++col) {
            const Cell& m = model.cell(row + first_row - 1, col);
            const TermCell& t = term.cell(row, col);
            const std::string where = "(" + std::to_string(row) + "," + std::to_string(col) + ")";
            const char32_t cp = cp437_to_unicode(m.ch);
            // A full block that does not blink is a blank on its colour, solid in any font.
            const bool solid = m.ch == 219 && !m.blink;
            // A solid block is drawn as a blank, so its foreground is what the background must
            // show: a red one, 4, is expected as 41.
            const int bg = expected_bg_code(solid ? m.fg : m.bg);
            // The foreground of a blank is not compared, because nothing of it can be seen.
            if (cp == U' ' || solid) {
                if (t.cp != U' ' || t.reverse || t.blink || t.bg != bg)
                    return "blank expected at " + where;
                continue;
            }
            char32_t want = cp;
            bool reverse = false;
            if (!utf8) {
                // Again only the blinking block is left. As a reversed blank it shows its
                // foreground colour and can still blink, which is why the colours below are
                // compared unswapped.
                if (m.ch == 219) {
                    want = U' ';
                    reverse = true;
                } else if (cp >= 0x80) {
                    want = U'?';
                }
            }
            if (t.cp != want) return "character differs at " + where;
            if (t.fg != expected_fg_code(m.fg)) return "foreground differs at " + where;
            if (t.bg != bg) return "background differs at " + where;
            if (t.blink != m.blink) return "blink differs at " + where;
            if (t.reverse != reverse) return "reverse differs at " + where;
        }
    }
    if (term.cursor_visible() != model.cursor_visible()) return "cursor visibility differs";
    if (model.cursor_visible()) {
        // The model's cursor is shifted by first_row and cut to the rows shown: row 25 on a
        // terminal of 24 counts as 24. A column past the last counts as the last, where the
        // interpreter keeps its cursor while a wrap is pending. A hidden cursor may be anywhere.
        if (term.cursor_row() != std::min(model.cursor_row() - first_row + 1, rows) ||
            term.cursor_col() != std::min(model.cursor_col(), Screen::COLS))
            return "cursor position differs";
    }
    return {};
}

}  // namespace qolt::testing
