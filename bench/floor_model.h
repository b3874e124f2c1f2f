// A yardstick for the encoder: the fewest bytes a search finds that take a terminal from
// what it shows to the next screen, over the same repertoire (cursor addressing and
// relative motion, colours, and the erases, repeat and absolute motions the terminal
// has). It is written apart from the encoder and searches harder: every order of up to
// ten runs of cells, the best of a greedy order from every start beyond that.
#pragma once

#include <cstddef>
#include <optional>

#include "ansi/encoder.h"
#include "text/screen.h"

namespace qolt::bench {

struct FloorTerminal {
    TerminalCaps caps;
    bool utf8 = true;
    int rows_shown = Screen::ROWS;
};

// `shown`: what the terminal shows, or null when that is unknown. `state`: its pen and
// cursor. `cursor_visible`: whether its cursor shows, if known.
std::size_t floor_bytes(const FloorTerminal& terminal, const Screen* shown,
                        const ScreenEncoder::State& state, std::optional<bool> cursor_visible,
                        const Screen& target);

}  // namespace qolt::bench
