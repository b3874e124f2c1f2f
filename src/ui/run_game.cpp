#include <variant>

#include "text/palette.h"
#include "ui/board_cells.h"
#include "ui/game.h"
#include "ui/run_once.h"

namespace qolt {

Ending Game::run_game() {
    random_seed_from_clock();
    console.clear();
    title.show_title();
    console.pause(2);
    console.set_color(palette::BLINK + palette::RED, palette::BLACK);
    title.show_title();
    console.pause(2);
    if (const std::optional<Ending> end = console.ended()) return *end;
    console.set_color(palette::WHITE, palette::BLACK);
    console.clear();
    const MenuChoice choice = difficulty.select_difficulty();
    if (const Ending* end = std::get_if<Ending>(&choice)) return *end;
    take_board(state, std::get<BoardSpec>(choice));
    generate_minefield();
    draw_board();
    return run_key_loop();
}

Ending run_once(Backend& backend) {
    Console console(backend);
    Game game(console);
    const Ending ending = game.run_game();
    // The last screen shows, or an exit signal ends it here instead. Once the backend has
    // ended the run, what it shows is its own business and its ending is the run's.
    console.present();
    return console.ended().value_or(ending);
}

}  // namespace qolt
