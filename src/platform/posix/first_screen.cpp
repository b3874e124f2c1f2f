/*
 * Finds the ready-made bytes for a terminal by matching its capabilities and clamped size against
 * the lists whose positions index PREPARED; without UTF-8 or an exact match the result is empty.
 */
#include "platform/posix/first_screen.h"

namespace qolt::first_screen {

std::string_view prepared(const TerminalCaps& caps, bool utf8, int rows, int cols) {
    if (!utf8) return {};
    const Size size = size_class(rows, cols);
    const std::array<TerminalCaps, REPERTOIRES> known = repertoires();
    for (std::size_t r = 0; r < known.size(); ++r) {
        if (known[r] != caps) continue;
        for (std::size_t s = 0; s < SIZES.size(); ++s)
            if (SIZES[s] == size) return PREPARED[r][s];
    }
    return {};
}

}  // namespace qolt::first_screen
