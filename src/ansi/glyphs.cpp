/*
 * Turns cells into terminal bytes and pens, and decides when two cells need no redrawing or no pen
 * change. The rules share one idea: a blank shows its background alone, so its foreground never
 * forces output. In ASCII mode the full block depends on both halves, a space from append and the
 * reverse flag from pen_for.
 */
#include "ansi/glyphs.h"

#include "text/cp437.h"

namespace qolt {
namespace {

constexpr std::uint8_t FULL_BLOCK = 219;

bool is_solid_block(const Cell& cell) { return cell.ch == FULL_BLOCK && !cell.blink; }

}  // namespace

Screen with_solid_blocks(const Screen& screen) {
    Screen sent = screen;
    for (int row = 1; row <= Screen::ROWS; ++row) {
        for (int col = 1; col <= Screen::COLS; ++col) {
            Cell& cell = sent.cell(row, col);
            // The foreground becomes the background, so a block of colour 4 turns into a blank on
            // 4 and can be erased or repeated like other blanks.
            if (is_solid_block(cell)) cell = Cell{' ', cell.fg, cell.fg, false};
        }
    }
    return sent;
}

bool has_solid_blocks(const Screen& screen) {
    for (int row = 1; row <= Screen::ROWS; ++row)
        for (int col = 1; col <= Screen::COLS; ++col)
            if (is_solid_block(screen.cell(row, col))) return true;
    return false;
}

void GlyphRules::append(const Cell& cell, std::string& out) const {
    const char32_t cp = cp437_to_unicode(cell.ch);
    if (utf8_) {
        append_utf8(cp, out);
    } else if (cell.ch == FULL_BLOCK) {
        out.push_back(' ');  // in reverse video: a block in the foreground colour
    } else {
        out.push_back(cp < 0x80 ? static_cast<char>(cp) : '?');
    }
}

std::size_t GlyphRules::size(const Cell& cell) const {
    // Must agree with append, which pushes exactly one byte for any cell without UTF-8.
    return utf8_ ? utf8_size(cp437_to_unicode(cell.ch)) : 1;
}

Pen GlyphRules::pen_for(const Cell& cell, const Pen& from) const {
    // A blank never blinks: some terminals show blink as a lighter background.
    if (shows_blank(cell)) return Pen{from.fg, cell.bg, false, false};
    return Pen{cell.fg, cell.bg, cell.blink, !utf8_ && cell.ch == FULL_BLOCK};
}

bool GlyphRules::looks_same(const Cell& was, const Cell& wanted) const {
    const bool was_blank = shows_blank(was);
    // Two blanks match on background alone; a blank never matches a visible character.
    if (was_blank || shows_blank(wanted))
        return was_blank == shows_blank(wanted) && was.bg == wanted.bg;
    if (was.fg != wanted.fg || was.bg != wanted.bg || was.blink != wanted.blink) return false;
    if (utf8_ || was.ch == wanted.ch) return was.ch == wanted.ch;
    // Without UTF-8 every character beyond ASCII but the block shows as '?'.
    auto ascii_shown = [](std::uint8_t ch) -> char32_t {
        const char32_t cp = cp437_to_unicode(ch);
        // 0 keeps the block apart from '?', while 130 and 133, both beyond ASCII, compare equal
        // and are not redrawn.
        if (ch == FULL_BLOCK) return 0;
        return cp < 0x80 ? cp : U'?';
    };
    return ascii_shown(was.ch) == ascii_shown(wanted.ch);
}

bool GlyphRules::same_pen(const Cell& a, const Cell& b) const {
    // A blank takes its foreground from the pen before it, so it cannot be promised the same pen
    // as a visible cell.
    if (shows_blank(a) || shows_blank(b)) return shows_blank(a) == shows_blank(b) && a.bg == b.bg;
    return pen_for(a, Pen{}) == pen_for(b, Pen{});
}

}  // namespace qolt
