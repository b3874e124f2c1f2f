// The difficulty menu: three fixed boards or a custom one typed in.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <variant>

#include "console/console.h"
#include "model/game_state.h"

namespace qolt {

struct DifficultyPreset {
    std::string_view label;  // as the menu shows it
    BoardSpec board;
};

inline constexpr std::array<DifficultyPreset, 3> DIFFICULTY_PRESETS{{
    {"1: Newbie: 10x10", {10, 10, 25}},
    {"2: Advancer: 15x15", {15, 15, 40}},
    {"3: Professional: 20x20", {20, 20, 50}},
}};

// The board the player chose, or how the run ended in the menu: LEFT on
// Escape, BROKEN on Ctrl+C in custom entry.
using MenuChoice = std::variant<BoardSpec, Ending>;

class DifficultyMenu {
public:
    explicit DifficultyMenu(Console& console) : console_(console) {}
    MenuChoice select_difficulty();

private:
    Console& console_;
};

}  // namespace qolt
