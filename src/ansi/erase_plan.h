// Blanks for the fewest bytes: spaces, a repeated space, or erasing (ECH, EL, ED) where
// the terminal erases in the background in effect.
#pragma once

#include <string>

#include "ansi/encoder_setup.h"
#include "ansi/glyphs.h"
#include "ansi/motion.h"
#include "text/screen.h"

namespace qolt {

class ErasePlanner {
public:
    ErasePlanner(const EncoderSetup& setup, const GlyphRules& glyphs, const Motion& motion)
        : setup_(setup), glyphs_(glyphs), motion_(motion) {}

    // Blanks of one background from `col` to `end`, as spaces or erased; true when erased
    // to the row's end, which also does whatever else of the row changed.
    bool write_blanks(TerminalState& state, int row, int col, int end, int run_last,
                      const Screen& target, std::string& out) const;

    // Whether erasing the whole screen first is worth trying for this many changed cells.
    bool may_erase_all(int changed) const;
    // Erases the whole screen in the background most of the target's blanks have; the
    // state takes the pen erased with, and the cell returned is what every cell then shows.
    Cell erase_all(const Screen& target, TerminalState& state, std::string& out) const;

    // Erases the whole terminal and puts the cursor home; true when the area is then
    // known to be blank in black, otherwise the colours it has are unknown.
    bool clear(TerminalState& state, std::string& out) const;

private:
    static bool blank_to_row_end(int row, int col, std::uint8_t bg, const Screen& target);

    const EncoderSetup& setup_;
    const GlyphRules& glyphs_;
    const Motion& motion_;
};

}  // namespace qolt
