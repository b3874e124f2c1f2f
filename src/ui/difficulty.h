// The difficulty menu: three fixed boards or a custom one typed in.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "console/console.h"
#include "model/game_state.h"

namespace qolt {

struct DifficultyPreset {
    std::string_view label;  // as the menu shows it
    float board_width;
    float board_height;
    std::int16_t bomb_count;
};

inline constexpr std::array<DifficultyPreset, 3> DIFFICULTY_PRESETS{{
    {"1: Newbie: 10x10", 10, 10, 25},
    {"2: Advancer: 15x15", 15, 15, 40},
    {"3: Professional: 20x20", 20, 20, 50},
}};

class DifficultyMenu {
public:
    DifficultyMenu(Console& console, GameState& state) : console_(console), state_(state) {}
    // Sets board_width, board_height and bomb_count, or ends the program on Escape.
    void select_difficulty();

private:
    void take_board(const DifficultyPreset& preset);

    Console& console_;
    GameState& state_;
};

}  // namespace qolt
