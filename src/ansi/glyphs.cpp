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

char32_t GlyphRules::ascii_shown(std::uint8_t ch) {
    const char32_t cp = cp437_to_unicode(ch);
    if (ch == FULL_BLOCK) return 0;
    return cp < 0x80 ? cp : U'?';
}

}  // namespace qolt
