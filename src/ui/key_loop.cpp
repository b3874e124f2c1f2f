#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "text/click.h"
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

// The keys a click on a board cell stands for: the moves that bring the cursor there,
// then Space for the left button or Enter for the right one. None off the board.
std::deque<std::string> keys_for_click(const GameState& state, const Click& click) {
    const auto x = static_cast<float>(click.col - COLUMN_OFFSET);
    const auto y = static_cast<float>(click.row);
    if (click.button == MouseButton::MIDDLE || x < 1 || x > state.board_width || y < 1 ||
        y > state.board_height)
        return {};
    std::deque<std::string> keys;
    for (float at = state.cursor_x; at < x; at += 1) keys.emplace_back("d");
    for (float at = state.cursor_x; at > x; at -= 1) keys.emplace_back("a");
    for (float at = state.cursor_y; at < y; at += 1) keys.emplace_back("s");
    for (float at = state.cursor_y; at > y; at -= 1) keys.emplace_back("w");
    keys.push_back(key::plain(click.button == MouseButton::LEFT ? key::SPACE : key::ENTER));
    return keys;
}

// The next key to act on, lower-cased: the keys the last click stands for, one at a
// time so that a click does exactly what they would, then what the player types.
std::string next_key(Console& console, const GameState& state, std::deque<std::string>& clicked) {
    while (clicked.empty()) {
        std::string key = console.read_key();
        // Before lower-casing, which would change a click's row or column.
        const std::optional<Click> click = key::as_click(key);
        if (!click) return lower_cased(std::move(key));
        clicked = keys_for_click(state, *click);
    }
    std::string key = std::move(clicked.front());
    clicked.pop_front();
    return key;
}

}  // namespace

Ending Game::run_key_loop() {
    // What the last click stands for and has not yet done.
    std::deque<std::string> clicked;
    for (;;) {
        redraw_cursor();
        if (const std::optional<Ending> end = act_on_next_key(clicked)) return *end;
    }
}

std::optional<Ending> Game::act_on_next_key(std::deque<std::string>& clicked) {
    const std::string enter = key::plain(key::ENTER);
    const std::string space = key::plain(key::SPACE);
    const std::string escape = key::plain(key::ESCAPE);
    // Keys outside the table are dropped before anything is drawn.
    for (;;) {
        const std::string key = next_key(console, state, clicked);
        if (const std::optional<Ending> end = console.ended()) return end;
        if (step_cursor(state, key)) return std::nullopt;
        if (key == enter) return toggle_flag();
        if (key == space) return open_cell();
        if (key == escape) return Ending::LEFT;
    }
}

std::optional<Ending> Game::toggle_flag() {
    if (!qolt::toggle_flag(state, mine_grid, shown_grid)) return std::nullopt;
    announce_win();
    return Ending::WON;
}

void Game::announce_win() {
    // redraw_cursor left the text cursor at column 1 of the row below the cursor cell.
    console.print_line("you win");
    console.pause(0);
}

}  // namespace qolt
