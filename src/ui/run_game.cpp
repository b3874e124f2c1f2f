#include "text/palette.h"
#include "ui/board_cells.h"
#include "ui/game.h"

namespace qolt {

void Game::run_game() {
    random_seed_from_clock();
    console.console_clear();
    title.show_title();
    console.console_pause(2);
    console.console_set_color(palette::kBlink + palette::kRed, palette::kBlack);
    title.show_title();
    console.console_pause(2);
    console.console_select_text_mode();
    console.console_set_color(palette::kWhite, palette::kBlack);
    console.console_clear();
    difficulty.select_difficulty();
    generate_minefield();
    draw_board();
    run_key_loop();
}

}  // namespace qolt
