// Whole runs of the game over the virtual console. The first three bytes give
// the seconds since midnight that seed the mines; every byte after that is one
// step of the script:
//   00-3F  "w" "a" "s" "d", upper case when bit 2 is set
//   40-5F  Enter              60-7F  Space
//   80-8F  a digit, 0 to 9    90-9F  a number line (the next byte: which), Enter
//   A0-AF  a key without a character
//   B0-BF  the next key comes (low four bits) x 250 ms later still
//   C0-F7  the next byte as a one-character key
//   F8-FE  a click on a cell: the next byte says the button (modulo 3), the count (bit 2)
//          and mouse or finger (bit 3), the two after it the row and the column
//   FF     Escape
// Between scripted keys 1 ms passes, so that each key arrives on its own and
// the game waits for every one of them.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "console/console.h"
#include "fuzz/fuzz_check.h"
#include "model/game_state.h"
#include "testing/virtual_backend.h"
#include "ui/board_cells.h"
#include "ui/game.h"

namespace {

using qolt::Game;
using qolt::Millis;
using qolt::Screen;
using qolt::fuzz::require;

constexpr std::size_t MAX_KEYS = 400;
constexpr Millis KEY_GAP{1};
constexpr Millis PAUSE_STEP{250};

// Lines for the custom entry that a fuzzer would be slow to spell: the limits,
// either side of them, fractions, halves and the ends of both kinds.
constexpr std::array<std::string_view, 40> NUMBER_LINES{
    "2",     "23",    "24",    "69",     "70",     "1",     "0",       "",      "-1",     "1584",
    "1585",  "32767", "32768", "-32768", "-32769", "40000", "1e38",    "-1e38", "3.4E38", "1e39",
    "1e-45", "2.5",   "3.5",   "1.5",    "23.5",   "22.5",  "69.4999", "69.5",  "1.4999", "-0",
    "1D1",   "2.3e1", " 2 3 ", "+5",     ".",      "1e",    "abc",     "10",    "1e4",    "2.9",
};

constexpr std::array<unsigned char, 16> EXTENDED_KEYS{
    qolt::key::UP,
    qolt::key::DOWN,
    qolt::key::LEFT,
    qolt::key::RIGHT,
    qolt::key::HOME,
    qolt::key::END,
    qolt::key::INSERT,
    qolt::key::DELETE_KEY,
    qolt::key::PAGE_UP,
    qolt::key::PAGE_DOWN,
    qolt::key::F1,
    qolt::key::F12,
    // Scan codes that are the characters of keys the game knows.
    'w',
    13,
    32,
    27,
};

bool is_whole(float value) { return std::nearbyint(value) == value; }

std::string described(const Game& game) {
    const qolt::GameState& s = game.state;
    return "board " + std::to_string(s.board_width) + " x " + std::to_string(s.board_height) +
           ", " + std::to_string(s.bomb_count) + " mines, cursor " + std::to_string(s.cursor_x) +
           ", " + std::to_string(s.cursor_y) + ", flagged mines " + std::to_string(s.flagged_mines);
}

// The run has ended once "you win" stands at the start of a row or the cursor
// cell shows a mine: from then on the board on the screen is no longer kept.
bool ended(const Game& game, int cursor_x, int cursor_y) {
    const Screen& screen = game.console.screen();
    constexpr std::string_view you_win = "you win";
    for (int row = 1; row <= Screen::ROWS; ++row) {
        std::size_t matched = 0;
        while (matched < you_win.size() && screen.cell(row, static_cast<int>(matched) + 1).ch ==
                                               static_cast<unsigned char>(you_win[matched])) {
            ++matched;
        }
        if (matched == you_win.size()) return true;
    }
    return screen.cell(cursor_y, cursor_x + qolt::COLUMN_OFFSET).ch == qolt::GLYPH_MINE;
}

bool is_stored_glyph(char glyph) {
    return glyph == qolt::GLYPH_HIDDEN || glyph == qolt::GLYPH_FLAG || glyph == qolt::GLYPH_EMPTY ||
           glyph == qolt::GLYPH_BLANK || (glyph >= '1' && glyph <= '8');
}

// `first_mines` holds MineGrid as the first check found it: nothing writes it
// after it is built, so the counts are worked out once and then compared.
void check_board(const Game& game, std::optional<qolt::MineGrid>& first_mines) {
    const qolt::GameState& state = game.state;
    const auto detail = [&] { return described(game); };
    require(is_whole(state.board_width) && is_whole(state.board_height) && state.board_width >= 2 &&
                state.board_width <= 69 && state.board_height >= 2 && state.board_height <= 23,
            "the board is whole and within 2..69 x 2..23", detail);
    const int width = static_cast<int>(state.board_width);
    const int height = static_cast<int>(state.board_height);
    const qolt::MineGrid& mines = game.mine_grid;
    const qolt::ShownGrid& shown = game.shown_grid;
    require(mines.last_x() == width + 1 && mines.last_y() == height + 1,
            "MineGrid is the board and its border", detail);
    require(shown.last_x() == width && shown.last_y() == height, "ShownGrid is the board", detail);

    int mine_count = 0;
    int flagged = 0;
    for (int x = 0; x <= width + 1; ++x) {
        for (int y = 0; y <= height + 1; ++y) {
            const std::int16_t value = mines(x, y);
            const auto at = [&] {
                return described(game) + "\ncell (" + std::to_string(x) + ", " + std::to_string(y) +
                       ")";
            };
            if (x == 0 || y == 0 || x > width || y > height) {
                require(value == 0, "the border of MineGrid is 0", at);
                if (x <= width && y <= height) {
                    require(shown(x, y) == '\0', "row 0 and column 0 of ShownGrid stay empty", at);
                }
                continue;
            }
            require(is_stored_glyph(shown(x, y)), "a board cell shows a glyph of the game", at);
            if (value == qolt::MINE_MARK) {
                ++mine_count;
                if (shown(x, y) == qolt::GLYPH_FLAG) ++flagged;
                continue;
            }
            if (first_mines) {
                require(value == (*first_mines)(x, y), "MineGrid does not change in play", at);
                continue;
            }
            int around = 0;
            for (int dx = -1; dx <= 1; ++dx) {
                for (int dy = -1; dy <= 1; ++dy) {
                    if ((dx != 0 || dy != 0) && mines(x + dx, y + dy) == qolt::MINE_MARK) ++around;
                }
            }
            require(value == around, "a mine-free cell holds its count of neighbouring mines", at);
        }
    }
    require(mine_count == std::max<int>(state.bomb_count, 0), "the board holds bomb_count mines",
            [&] { return described(game) + "\nmines " + std::to_string(mine_count); });
    require(state.flagged_mines == static_cast<float>(flagged),
            "flagged_mines counts the flagged mine cells",
            [&] { return described(game) + "\nflagged mine cells " + std::to_string(flagged); });

    for (const auto& [x, y] :
         {std::pair{state.cursor_x, state.cursor_y}, std::pair{state.prev_x, state.prev_y}}) {
        require(is_whole(x) && is_whole(y) && x >= 1 && x <= state.board_width && y >= 1 &&
                    y <= state.board_height,
                "the cursor is on a board cell", detail);
    }

    // In play the screen shows every cell as ShownGrid holds it, the cursor
    // cell in red and the rest in bright white, all on black.
    const int cursor_x = static_cast<int>(state.cursor_x);
    const int cursor_y = static_cast<int>(state.cursor_y);
    if (ended(game, cursor_x, cursor_y)) return;
    const Screen& screen = game.console.screen();
    for (int x = 1; x <= width; ++x) {
        for (int y = 1; y <= height; ++y) {
            const qolt::Cell& cell = screen.cell(y, x + qolt::COLUMN_OFFSET);
            const bool cursor = x == cursor_x && y == cursor_y;
            require(cell.ch == static_cast<unsigned char>(shown(x, y)) &&
                        cell.fg == (cursor ? 4 : 15) && cell.bg == 0 && !cell.blink,
                    "the screen shows the board", [&] {
                        return described(game) + "\ncell (" + std::to_string(x) + ", " +
                               std::to_string(y) + ") shows " + std::to_string(cell.ch) + " in " +
                               std::to_string(cell.fg) + ", holds " +
                               std::to_string(static_cast<unsigned char>(shown(x, y)));
                    });
        }
    }
}

void check(const Game& game, std::optional<qolt::MineGrid>& first_mines) {
    const Screen& screen = game.console.screen();
    require(screen.cursor_row() >= 1 && screen.cursor_row() <= Screen::ROWS &&
                screen.cursor_col() >= 1 && screen.cursor_col() <= Screen::COLS + 1,
            "the text cursor is on the screen", [&] {
                return "cursor (" + std::to_string(screen.cursor_row()) + ", " +
                       std::to_string(screen.cursor_col()) + ")";
            });
    // The grids exist from the building of the minefield on: the run is in play.
    if (game.mine_grid.last_x() < 0) return;
    check_board(game, first_mines);
    if (!first_mines) first_mines = game.mine_grid;
}

// Checks the game each time it waits for a key. A look without waiting comes
// just before each wait, with nothing done in between: it is not checked twice.
class CheckingBackend : public qolt::VirtualBackend {
public:
    void watch(const Game& game) { game_ = &game; }
    void read_input(std::deque<qolt::Input>& inputs, std::optional<Millis> deadline) override {
        if (game_ != nullptr && !deadline) check(*game_, first_mines_);
        VirtualBackend::read_input(inputs, deadline);
    }
    void check_now() {
        if (game_ != nullptr) check(*game_, first_mines_);
    }

private:
    const Game* game_ = nullptr;
    std::optional<qolt::MineGrid> first_mines_;
};

void script(qolt::fuzz::Input& input, CheckingBackend& backend) {
    Millis gap = KEY_GAP;
    std::size_t keys = 0;
    const auto type = [&](std::string key) {
        backend.type(std::move(key), gap);
        gap = KEY_GAP;
        ++keys;
    };
    while (!input.empty() && keys < MAX_KEYS) {
        const std::uint8_t step = input.byte();
        if (step < 0x40) {
            const char move = "wasd"[step & 3U];
            type(qolt::key::plain((step & 4U) != 0 ? static_cast<char>(move - 'a' + 'A') : move));
        } else if (step < 0x60) {
            type(qolt::key::plain(qolt::key::ENTER));
        } else if (step < 0x80) {
            type(qolt::key::plain(qolt::key::SPACE));
        } else if (step < 0x90) {
            type(qolt::key::plain(static_cast<char>('0' + (step - 0x80) % 10)));
        } else if (step < 0xA0) {
            const std::uint8_t which = input.byte();
            std::string line;
            if (which < 0x40) {
                line = std::to_string(which - 8);
            } else if (which < 0x80) {
                line = std::to_string((which - 0x40) / 2) + ((which & 1U) != 0 ? ".5" : ".25");
            } else if (which < 0xC0) {
                line = NUMBER_LINES.at((which - 0x80U) % NUMBER_LINES.size());
            } else {
                // Typed as it stands, editing keys and all.
                line = input.bytes(which & 15U);
            }
            for (const char c : line) type(qolt::key::plain(c));
            type(qolt::key::plain(qolt::key::ENTER));
        } else if (step < 0xB0) {
            type(qolt::key::extended(EXTENDED_KEYS.at(step & 15U)));
        } else if (step < 0xC0) {
            gap += PAUSE_STEP * (step & 15U);
        } else if (step >= 0xF8 && step < 0xFF) {
            // A press and its release on a cell: the button, mouse or finger and count from
            // the step, the row and column from the next bytes.
            const std::uint8_t kind = input.byte();
            const int row = 1 + input.byte() % qolt::Screen::ROWS;
            const int col = 1 + input.byte() % qolt::Screen::COLS;
            qolt::Click click{static_cast<qolt::MouseButton>(1 + kind % 3), row, col};
            click.count = 1 + (kind >> 2U) % 2;
            click.pointer = (kind & 8U) != 0 ? qolt::Pointer::TOUCH : qolt::Pointer::MOUSE;
            backend.click(click, gap);
            gap = KEY_GAP;
            ++keys;
        } else if (step < 0xFF) {
            const auto c = static_cast<char>(input.byte());
            // Character 0 alone is no key text: it only ever starts an extended key.
            if (c != '\0') type(qolt::key::plain(c));
        } else {
            type(qolt::key::plain(qolt::key::ESCAPE));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qolt::fuzz::Input input(data, size);
    CheckingBackend backend;
    std::uint32_t clock = 0;
    for (int i = 0; i < 3; ++i) clock = (clock << 8U) | input.byte();
    backend.set_seconds_since_midnight(static_cast<std::int32_t>(clock % 86400U));
    script(input, backend);

    qolt::Console console(backend);
    Game game(console);
    backend.watch(game);
    const qolt::Ending ending = game.run_game();
    // A script that ran out before the game ended ends the run where it stopped.
    if (!backend.script_ran_out()) {
        bool win_shown = false;
        bool mine_shown = false;
        for (int row = 1; row <= qolt::Screen::ROWS; ++row) {
            const std::string text = console.screen().row_text(row);
            win_shown = win_shown || text.find("you win") != std::string::npos;
            mine_shown = mine_shown || text.find('@') != std::string::npos;
        }
        require(ending != qolt::Ending::WON || win_shown, "a win is announced");
        require(ending != qolt::Ending::LOST || mine_shown, "a loss shows the mines");
    }
    backend.check_now();
    return 0;
}
