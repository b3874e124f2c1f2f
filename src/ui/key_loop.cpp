#include <optional>
#include <string>
#include <string_view>

#include "ui/board_cells.h"
#include "ui/game.h"

namespace qolt {

namespace {

// Only A to Z: the characters of extended keys stay what they are.
std::string lower_cased(std::string key) {
    for (char& c : key) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return key;
}

// Moves the cursor one cell for "w", "s", "a" or "d", never off the board;
// false for any other key. A blocked move is still a move key.
bool step_cursor(GameState& state, std::string_view key) {
    if (key == "w") {
        if (state.cursor_y > 1) state.cursor_y -= 1;
    } else if (key == "s") {
        if (state.cursor_y < state.board_height) state.cursor_y += 1;
    } else if (key == "a") {
        if (state.cursor_x > 1) state.cursor_x -= 1;
    } else if (key == "d") {
        if (state.cursor_x < state.board_width) state.cursor_x += 1;
    } else {
        return false;
    }
    return true;
}

}  // namespace

Ending Game::run_key_loop() {
    const std::string enter = key::plain(key::kEnter);
    const std::string space = key::plain(key::kSpace);
    const std::string escape = key::plain(key::kEscape);
    for (;;) {
        redraw_cursor();
        // Keys outside the table are dropped before anything is drawn.
        for (;;) {
            const std::string key = lower_cased(console.console_read_key());
            if (step_cursor(state, key)) break;
            if (key == enter) {
                if (const std::optional<Ending> end = toggle_flag()) return *end;
                break;
            }
            if (key == space) {
                if (const std::optional<Ending> end = open_cell()) return *end;
                break;
            }
            if (key == escape) return Ending::LEFT;
        }
    }
}

std::optional<Ending> Game::toggle_flag() {
    if (!qolt::toggle_flag(state, mine_grid, shown_grid)) return std::nullopt;
    announce_win();
    return Ending::WON;
}

void Game::announce_win() {
    // redraw_cursor left the text cursor at column 1 of the row below the cursor cell.
    console.console_print_line("you win");
    console.console_pause(0);
}

}  // namespace qolt
