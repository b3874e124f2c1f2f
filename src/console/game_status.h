// What the game shows, in its own terms: for a front end that draws more than the
// screen (the page's phone view, what it tells a screen reader, where a tap lands).
// The screen stays the game's output; this says what it is showing.
#pragma once

#include <cstdint>
#include <string_view>

#include "text/input.h"

namespace qolt {

struct GameStatus {
    enum class Phase : std::uint8_t { TITLE, MENU, NUMBER_ENTRY, BOARD, ENDED };
    enum class Refusal : std::uint8_t { NONE, REDO, OVERFLOW };

    Phase phase = Phase::TITLE;

    // Number entry: the question, as the prompt says it without its blanks ("height ="),
    // how the line typed before it was refused, and how many times a question has been
    // asked in this run (the same question asked again after a refusal counts anew).
    std::string_view question;
    Refusal refusal = Refusal::NONE;
    int asked = 0;

    // Once the board is drawn: its size in cells, the screen row and column of its top
    // left cell, the cursor's cell (from 1, 1) and the number of cells showing a flag.
    int board_width = 0;
    int board_height = 0;
    int board_row = 0;
    int board_col = 0;
    int cursor_x = 0;
    int cursor_y = 0;
    int flags = 0;

    // ENDED: how; WON and LOST wait for a key or a click to leave.
    Ending ending = Ending::LEFT;

    friend bool operator==(const GameStatus&, const GameStatus&) = default;
};

}  // namespace qolt
