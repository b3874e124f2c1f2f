// STUB: replaced by the game-core work.
#include "game/game.h"

#include <cstdlib>

namespace qolt {
// The count plays no part: every value gives back the caller's zero_glyph.
char count_glyph(std::int16_t, char zero_glyph) { return zero_glyph; }
// std::abort ends the process without running destructors, so control does not return to the
// caller.
void Game::run_game() { std::abort(); }
void Game::generate_minefield() {}
void Game::place_mines() {}
void Game::count_neighbours() {}
void Game::draw_board() {}
void Game::redraw_cursor() {}
void Game::run_key_loop() { std::abort(); }
void Game::toggle_flag() {}
void Game::announce_win() { std::abort(); }
void Game::open_cell() {}
void Game::reveal_cross() {}
void Game::show_all_mines() { std::abort(); }
}  // namespace qolt
