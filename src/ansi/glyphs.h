// How a cell of the model shows on the terminal: the bytes of its character and the pen
// it needs, with UTF-8 or in ASCII only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "ansi/capabilities.h"
#include "ansi/sequences.h"
#include "text/cp437.h"
#include "text/screen.h"

namespace qolt {

inline constexpr std::uint8_t FULL_BLOCK = 219;

// A full block that does not blink goes out as a blank on the block's colour (a background
// of 0-15): fonts leave gaps around the block's glyph, a background has none. A blinking
// block keeps its glyph, for a blank cannot blink. These are asked of every changed cell,
// so they are inline even where the build is made small.
[[gnu::always_inline]] inline bool solid_block(const Cell& cell) {
    return cell.ch == FULL_BLOCK && !cell.blink;
}
// Whether the cell goes out as an empty space, so that only its background is seen.
[[gnu::always_inline]] inline bool sent_blank(const Cell& cell) {
    return shows_blank(cell) || solid_block(cell);
}
// The background a blank goes out with.
[[gnu::always_inline]] inline std::uint8_t sent_bg(const Cell& cell) {
    return solid_block(cell) ? static_cast<std::uint8_t>(cell.fg)
                             : static_cast<std::uint8_t>(cell.bg);
}

class GlyphRules {
public:
    // Without UTF-8 the terminal gets ASCII only: a blinking 219 as a reverse-video blank, other
    // characters beyond ASCII as '?'. Without colours (`caps.no_colour`) the attributes say
    // what colour says elsewhere: red, the colour of the cursor and the mines, as reverse video
    // (bold without it), blinking as blink (bold without it), a solid block as a blank in
    // reverse video, the red one as a blank.
    GlyphRules(bool utf8, const TerminalCaps& caps)
        : utf8_(utf8),
          colours_(!caps.no_colour),
          reverse_(caps.reverse_video),
          blink_(caps.blink),
          bold_(caps.bold) {}

    // Whether colours are sent at all.
    bool colours() const { return colours_; }

    void append(const Cell& cell, std::string& out) const;
    [[gnu::always_inline]] std::size_t size(const Cell& cell) const {
        return utf8_ && !solid_block(cell) ? utf8_size(cp437_to_unicode(cell.ch)) : 1;
    }
    // The pen nearest to `from` that shows `cell` as the model has it.
    [[gnu::always_inline]] Pen pen_for(const Cell& cell, const Pen& from) const {
        if (!colours_) return attributes_for(cell);
        // A blank never blinks: some terminals show blink as a lighter background.
        if (sent_blank(cell)) return Pen{from.fg, sent_bg(cell), false, false};
        return Pen{cell.fg, cell.bg, cell.blink, !utf8_ && cell.ch == FULL_BLOCK};
    }
    [[gnu::always_inline]] bool pen_shows(const Pen& pen, const Cell& cell) const {
        return pen_for(cell, pen) == pen;
    }
    // Whether the terminal, showing `was`, already looks like `wanted`.
    [[gnu::always_inline]] bool looks_same(const Cell& was, const Cell& wanted) const {
        if (was == wanted) return true;
        if (!colours_) return looks_same_without_colours(was, wanted);
        const bool was_blank = sent_blank(was);
        if (was_blank || sent_blank(wanted))
            return was_blank == sent_blank(wanted) && sent_bg(was) == sent_bg(wanted);
        if (was.fg != wanted.fg || was.bg != wanted.bg || was.blink != wanted.blink) return false;
        return !utf8_ && ascii_shown(was.ch) == ascii_shown(wanted.ch);
    }
    // Whether one pen shows both cells, whatever the pen before.
    [[gnu::always_inline]] bool same_pen(const Cell& a, const Cell& b) const {
        if (!colours_) return attributes_for(a) == attributes_for(b);
        if (sent_blank(a) || sent_blank(b))
            return sent_blank(a) == sent_blank(b) && sent_bg(a) == sent_bg(b);
        return pen_for(a, Pen{}) == pen_for(b, Pen{});
    }

private:
    // Without UTF-8, what a character shows as: every character beyond ASCII but the
    // block as '?'.
    static char32_t ascii_shown(std::uint8_t ch);
    // Without colours: the pen of attributes alone that shows `cell`.
    Pen attributes_for(const Cell& cell) const;
    bool looks_same_without_colours(const Cell& was, const Cell& wanted) const;

    bool utf8_;
    bool colours_;
    bool reverse_;
    bool blink_;
    bool bold_;
};

}  // namespace qolt
