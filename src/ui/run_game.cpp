#include <variant>

#include "text/palette.h"
#include "ui/board_cells.h"
#include "ui/game.h"
#include "ui/run_once.h"

namespace qolt {

Ending Game::run_game() {
    random_seed_from_clock();
    console.console_clear();
    title.show_title();
    console.console_pause(2);
    console.console_set_color(palette::kBlink + palette::kRed, palette::kBlack);
    title.show_title();
    console.console_pause(2);
    console.console_set_color(palette::kWhite, palette::kBlack);
    console.console_clear();
    const MenuChoice choice = difficulty.select_difficulty();
    if (const Ending* end = std::get_if<Ending>(&choice)) return *end;
    take_board(state, std::get<BoardSpec>(choice));
    generate_minefield();
    draw_board();
    return run_key_loop();
}

Ending run_once(Backend& backend) {
    Console console(backend);
    Ending ending = Ending::LEFT;
    try {
        Game game(console);
        ending = game.run_game();
    } catch (const RunEnded& end) {
        // The backend ended the run from outside; what it shows now is its own business.
        return end.ending;
    }
    console.present();
    return ending;
}

}  // namespace qolt
