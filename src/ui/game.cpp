/*
 * Takes one game from the title through the menu to play; an ending from a title pause or the menu
 * returns at once, before any board is set up.
 */
#include "ui/game.h"

#include <variant>

#include "text/palette.h"
#include "ui/clicks.h"

namespace qolt {

Ending Game::run_game() {
    random_seed_from_clock();
    console.status().phase = GameStatus::Phase::TITLE;
    console.clear();
    title.show_title();
    if (const std::optional<Ending> end = pause_to_choose(console, 2)) return *end;
    console.set_color(palette::BLINK + palette::RED, palette::BLACK);
    title.show_title();
    if (const std::optional<Ending> end = pause_to_choose(console, 2)) return *end;
    // The menu's heading sets no colour, so it would otherwise keep the blinking red.
    console.set_color(palette::WHITE, palette::BLACK);
    console.clear();
    const MenuChoice choice = difficulty.select_difficulty();
    if (const Ending* end = std::get_if<Ending>(&choice)) return *end;
    // Mines are laid from the state, so the chosen board goes in first.
    take_board(state, std::get<BoardSpec>(choice));
    generate_minefield();
    draw_board();
    board_first_shown(console);
    return run_key_loop();
}

}  // namespace qolt
