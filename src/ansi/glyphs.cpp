#include "ansi/glyphs.h"

namespace qolt {

void GlyphRules::append(const Cell& cell, std::string& out) const {
    if (solid_block(cell)) {
        out.push_back(' ');
        return;
    }
    const char32_t cp = cp437_to_unicode(cell.ch);
    if (utf8_) {
        append_utf8(cp, out);
    } else if (cell.ch == FULL_BLOCK) {
        out.push_back(' ');  // in reverse video: a block in the foreground colour
    } else {
        out.push_back(cp < 0x80 ? static_cast<char>(cp) : '?');
    }
}

Pen GlyphRules::attributes_for(const Cell& cell) const {
    constexpr int RED = 4;
    Pen pen{7, 0, false, false, false};
    const bool red = cell.fg % 8 == RED;
    if (sent_blank(cell)) {
        // A solid block's ink is the whole cell: reversed, unless red reverses it back.
        pen.reverse = reverse_ && solid_block(cell) && !red;
        return pen;
    }
    if (cell.blink) {
        pen.blink = blink_;
        pen.bold = !blink_ && bold_;
    } else if (red) {
        pen.reverse = reverse_;
        pen.bold = !reverse_ && bold_;
    }
    // Without UTF-8 a blinking block is a blank in reverse video, where there is any.
    if (!utf8_ && cell.ch == FULL_BLOCK) pen.reverse = reverse_;
    return pen;
}

bool GlyphRules::looks_same_without_colours(const Cell& was, const Cell& wanted) const {
    if (attributes_for(was) != attributes_for(wanted)) return false;
    const bool was_blank = sent_blank(was);
    if (was_blank || sent_blank(wanted)) return was_blank == sent_blank(wanted);
    if (utf8_) return was.ch == wanted.ch;
    return ascii_shown(was.ch) == ascii_shown(wanted.ch);
}

char32_t GlyphRules::ascii_shown(std::uint8_t ch) {
    const char32_t cp = cp437_to_unicode(ch);
    if (ch == FULL_BLOCK) return 0;
    return cp < 0x80 ? cp : U'?';
}

}  // namespace qolt
