#include "console/encoder.h"

#include <algorithm>
#include <cassert>

#include "console/cp437.h"

namespace qolt {
namespace {

constexpr std::uint8_t kFullBlock = 219;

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

std::string vertical(int from_row, int to_row) {
    if (to_row == from_row) return {};
    if (to_row < from_row) return csi_count(from_row - to_row, 'A');
    // Moving down stays inside the area, above the terminal's last row, so LF cannot scroll.
    const int n = to_row - from_row;
    std::string cud = csi_count(n, 'B');
    const auto count = static_cast<std::size_t>(n);
    return count <= cud.size() ? std::string(count, '\n') : cud;
}

const std::string& shorter(const std::string& a, const std::string& b) {
    return b.size() < a.size() ? b : a;
}

}  // namespace

bool shows_blank(const Cell& cell) { return cp437_to_unicode(cell.ch) == U' '; }

void ScreenEncoder::set_utf8(bool utf8) {
    if (utf8 == utf8_) return;
    utf8_ = utf8;
    invalidate();
}

void ScreenEncoder::set_geometry(int rows_shown, bool wider_than_area) {
    assert(rows_shown == Screen::kRows || rows_shown == Screen::kRows - 1);
    if (rows_shown == rows_shown_ && wider_than_area == wider_than_area_) return;
    rows_shown_ = rows_shown;
    wider_than_area_ = wider_than_area;
    invalidate();
}

void ScreenEncoder::invalidate() {
    cells_known_ = false;
    pen_known_ = false;
    cursor_known_ = false;
    visibility_ = Visibility::kUnknown;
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
    if (shows_blank(cell)) return Pen{from.fg, cell.bg, from.blink, false};
    return Pen{cell.fg, cell.bg, cell.blink, !utf8_ && cell.ch == kFullBlock};
}

bool ScreenEncoder::pen_shows(const Pen& pen, const Cell& cell) const {
    return pen_for(cell, pen) == pen;
}

bool ScreenEncoder::looks_same(const Cell& was, const Cell& wanted) const {
    if (shows_blank(was) && shows_blank(wanted)) return was.bg == wanted.bg;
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

void ScreenEncoder::append_sgr(const Pen& to, std::string& out) const {
    std::string codes;
    auto add = [&codes](int code) {
        if (!codes.empty()) codes.push_back(';');
        codes += std::to_string(code);
    };
    if (!pen_known_) {
        // Whatever the terminal had (bold, underline, default colours) goes, and the
        // colours are always said after the reset.
        add(0);
        add(foreground_code(to.fg));
        add(background_code(to.bg));
        if (to.blink) add(5);
        if (to.reverse) add(7);
    } else {
        if (to.fg != pen_.fg) add(foreground_code(to.fg));
        if (to.bg != pen_.bg) add(background_code(to.bg));
        if (to.blink != pen_.blink) add(to.blink ? 5 : 25);
        if (to.reverse != pen_.reverse) add(to.reverse ? 7 : 27);
    }
    if (codes.empty()) return;
    out += "\x1b[";
    out += codes;
    out.push_back('m');
}

std::string ScreenEncoder::horizontal(int row, int from_col, int to_col, const Pen& pen,
                                      const Screen& target) const {
    if (to_col == from_col) return {};
    if (to_col < from_col) {
        const int n = from_col - to_col;
        std::string best = csi_count(n, 'D');
        const auto count = static_cast<std::size_t>(n);
        if (count <= best.size()) best.assign(count, '\b');
        if (static_cast<std::size_t>(1) < best.size()) {
            std::string cr = "\r" + horizontal(row, 1, to_col, pen, target);
            best = shorter(best, cr);
        }
        return best;
    }
    std::string best = csi_count(to_col - from_col, 'C');
    // Cells before the one to write already look right: writing them again with the
    // present pen may cost less than a motion.
    if (cells_known_ && pen_known_) {
        std::size_t size = 0;
        bool fits = true;
        for (int col = from_col; col < to_col && fits; ++col) {
            const Cell& cell = target.cell(row, col);
            fits = pen_shows(pen, cell);
            size += glyph_size(cell);
            fits = fits && size < best.size();
        }
        if (fits) {
            std::string fill;
            for (int col = from_col; col < to_col; ++col) append_glyph(target.cell(row, col), fill);
            best = fill;
        }
    }
    return best;
}

std::string ScreenEncoder::motion(int row, int col, const Pen& pen, const Screen& target) const {
    std::string best = cursor_position(row, col);
    if (!cursor_known_) return best;
    if (row == cursor_row_ && col == cursor_col_) return {};
    const std::string up_down = vertical(cursor_row_, row);
    if (up_down.size() >= best.size()) return best;
    best = shorter(best, up_down + horizontal(row, cursor_col_, col, pen, target));
    if (col != cursor_col_ && 1 + up_down.size() < best.size())
        best = shorter(best, "\r" + up_down + horizontal(row, 1, col, pen, target));
    return best;
}

void ScreenEncoder::write_cell(int row, int col, const Screen& target, std::string& out) {
    const Cell& wanted = target.cell(row, col);
    Pen need = pen_for(wanted, pen_);
    if (!pen_known_) need = Pen{wanted.fg, wanted.bg, wanted.blink, need.reverse};

    // The colour change may go before or after the motion: the motion can rewrite
    // cells only with the pen in effect at that time.
    std::string sgr;
    append_sgr(need, sgr);
    const std::string move_first = motion(row, col, pen_, target) + sgr;
    std::string sgr_first;
    if (!sgr.empty() && pen_known_) sgr_first = sgr + motion(row, col, need, target);
    const std::string& chosen =
        !sgr_first.empty() && sgr_first.size() < move_first.size() ? sgr_first : move_first;
    out += chosen;

    // Cells rewritten on the way looked right before and still do.
    pen_ = need;
    pen_known_ = true;
    append_glyph(wanted, out);
    shown(row, col) = Cell{wanted.ch, need.fg, need.bg, need.blink};
    cursor_row_ = row;
    cursor_col_ = col < Screen::kCols ? col + 1 : (wider_than_area_ ? col + 1 : col);
    cursor_known_ = true;
}

void ScreenEncoder::encode(const Screen& target, std::string& out) {
    const bool want_visible = target.cursor_visible();
    // Hidden first, so that the cursor does not flicker over the cells being written.
    if (!want_visible && visibility_ != Visibility::kHidden) {
        out += "\x1b[?25l";
        visibility_ = Visibility::kHidden;
    }
    for (int row = 1; row <= rows_shown_; ++row) {
        for (int col = 1; col <= Screen::kCols; ++col) {
            if (cells_known_ && looks_same(shown(row, col), target.cell(row, col))) continue;
            write_cell(row, col, target, out);
        }
    }
    cells_known_ = true;
    if (!want_visible) return;

    const int row = std::min(target.cursor_row(), rows_shown_);
    const int col = std::min(target.cursor_col(), Screen::kCols);
    out += motion(row, col, pen_, target);
    cursor_row_ = row;
    cursor_col_ = col;
    cursor_known_ = true;
    if (visibility_ != Visibility::kVisible) {
        out += "\x1b[?25h";
        visibility_ = Visibility::kVisible;
    }
}

}  // namespace qolt
