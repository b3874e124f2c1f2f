// Where the board stands on the screen and how its glyphs are printed: float board
// positions turned into screen places, always through to_index.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "console/console.h"
#include "model/game_state.h"
#include "model/moves.h"

namespace qolt {

// Board cell (x, y) is shown at screen row y, column x + COLUMN_OFFSET.
inline constexpr int COLUMN_OFFSET = 5;

// Every character once, in code order, for glyph_text to point into.
inline constexpr std::array<char, 256> EVERY_CHARACTER = [] {
    std::array<char, 256> characters{};
    for (std::size_t code = 0; code < characters.size(); ++code) {
        characters[code] = static_cast<char>(code);
    }
    return characters;
}();

// A one-character glyph as the text that print_line takes ('\0' the
// empty text). The text lives in a table, not in the argument, so it outlasts
// a temporary glyph.
inline std::string_view glyph_text(char glyph) {
    return {&EVERY_CHARACTER[static_cast<unsigned char>(glyph)], glyph == '\0' ? 0U : 1U};
}

// The text cursor onto board cell (x, y): screen row y, column x + COLUMN_OFFSET.
inline void move_to_cell(Console& console, float x, float y) {
    console.move_cursor(to_index(y), to_index(x + static_cast<float>(COLUMN_OFFSET)));
}

// The board cell shown at screen row `row`, column `col`; nothing beside the board.
inline std::optional<BoardPlace> board_place_at(const GameState& state, int row, int col) {
    const auto x = static_cast<float>(col - COLUMN_OFFSET);
    const auto y = static_cast<float>(row);
    if (x < 1 || x > state.board_width || y < 1 || y > state.board_height) return std::nullopt;
    return BoardPlace{x, y};
}

}  // namespace qolt
