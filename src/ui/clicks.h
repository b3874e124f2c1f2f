// Clicks as players expect them. A press that chooses something (a menu line, the
// title cut short, the end of a game) takes its double click with it, so that the
// second press never acts on the screen the first one brought; and presses made
// before the board showed never act on it.
#pragma once

#include <cstdint>
#include <optional>

#include "console/console.h"

namespace qolt {

// Pauses as Console::pause does; a press that cuts the pause short has chosen.
// How the run ended, if it did.
inline std::optional<Ending> pause_to_choose(Console& console, std::int32_t seconds) {
    const std::optional<Input> cut = console.pause(seconds);
    if (!cut) return std::nullopt;
    if (cut->is_end()) return cut->ending;
    console.take_double_click_with(*cut);
    return std::nullopt;
}

// The presses that wait were made before the board showed: none of them is meant for it.
inline void board_first_shown(Console& console) { console.drop_presses(); }

}  // namespace qolt
