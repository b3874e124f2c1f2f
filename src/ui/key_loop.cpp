#include <optional>
#include <string>
#include <string_view>

#include "ui/board_cells.h"
#include "ui/clicks.h"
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
    for (;;) {
        redraw_cursor();
        if (const std::optional<Ending> end = act_on_next_input()) return *end;
    }
}

std::optional<Ending> Game::act_on_next_input() {
    const std::string enter = key::plain(key::ENTER);
    const std::string space = key::plain(key::SPACE);
    const std::string escape = key::plain(key::ESCAPE);
    // Keys outside the table and clicks beside the board are dropped before anything is drawn.
    for (;;) {
        const Input input = console.read_input();
        if (input.is_end()) return input.ending;
        if (input.is_key()) {
            const std::string key = lower_cased(input.key);
            if (step_cursor(state, key)) return std::nullopt;
            if (key == enter) return toggle_flag();
            if (key == space) return open_cell();
            if (key == escape) return Ending::LEFT;
            continue;
        }
        const Click& click = input.click;
        const std::optional<BoardPlace> cell = board_place_at(state, click.row, click.col);
        const bool touch = click.pointer == Pointer::TOUCH;
        if (!cell || (!touch && click.button == MouseButton::MIDDLE)) continue;
        // A click does what the moves to its cell and then Space or Enter would do; a
        // finger only points.
        state.cursor_x = cell->x;
        state.cursor_y = cell->y;
        if (touch) return std::nullopt;
        redraw_cursor();
        return click.button == MouseButton::LEFT ? open_cell() : toggle_flag();
    }
}

std::optional<Ending> Game::toggle_flag() {
    const bool won = qolt::toggle_flag(state, mine_grid, shown_grid);
    count_flags();
    if (!won) return std::nullopt;
    announce_win();
    return Ending::WON;
}

void Game::announce_win() {
    // redraw_cursor left the text cursor at column 1 of the row below the cursor cell.
    console.print_line("you win");
    console.status().phase = GameStatus::Phase::ENDED;
    console.status().ending = Ending::WON;
    // Should the run end meanwhile, the console has kept how.
    pause_to_choose(console, 0);
}

}  // namespace qolt
