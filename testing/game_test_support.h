// Test support for the game core: boards laid out from rows of text, a backend
// that can tell which screen cells the game wrote, and ways to read the board back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "testing/board_layout.h"
#include "testing/virtual_backend.h"
#include "testing/written_cells.h"
#include "text/palette.h"
#include "ui/board_cells.h"
#include "ui/game.h"

namespace qolt::game_test {

// The full block, as the board rows of these tests write it.
inline constexpr char BLOCK_IN_TEXT = '%';

// Hands over scripted keys like VirtualBackend, and can watch the game:
// - recording keeps every screen presented, to follow a whole run;
// - marking, each time keys arrive, keeps a copy of the screen and marks its
//   cells, so that the cells the game wrote after those keys came can be told
//   (written, once the screen is next presented or settle() is called).
class WatchingBackend : public VirtualBackend {
public:
    void watch(Console& console) { console_ = &console; }
    void present(const Screen& screen) override {
        settle();
        VirtualBackend::present(screen);
        if (recording) presented.push_back(screen);
    }
    void read_input(std::deque<Input>& inputs, std::optional<Millis> deadline) override {
        const std::size_t before = inputs.size();
        VirtualBackend::read_input(inputs, deadline);
        if (!marking || console_ == nullptr || inputs.size() == before) return;
        arrivals.push_back(console_->screen());
        cells_.mark(console_->screen());
    }
    // The marks taken off the console's screen, the cells written since keys last
    // arrived kept in `written`.
    void settle() {
        if (console_ != nullptr && cells_.marked()) written = cells_.collect(console_->screen());
    }

    bool recording = false;
    std::vector<Screen> presented;
    bool marking = false;
    // The screen as it was each time keys arrived.
    std::vector<Screen> arrivals;
    WrittenCells::Places written;

private:
    Console* console_ = nullptr;
    WrittenCells cells_;
};

struct ScreenPlace {
    int row;
    int col;
    friend bool operator==(const ScreenPlace&, const ScreenPlace&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const ScreenPlace& place) {
    return out << "(row " << place.row << ", col " << place.col << ")";
}

// Empty when the two screens agree in every cell, the text cursor and the
// colours in effect; otherwise the first difference.
inline std::string screen_difference(const Screen& a, const Screen& b) {
    for (int row = 1; row <= Screen::ROWS; ++row) {
        for (int col = 1; col <= Screen::COLS; ++col) {
            if (a.cell(row, col) != b.cell(row, col)) {
                return "cell at row " + std::to_string(row) + ", col " + std::to_string(col);
            }
        }
    }
    if (a.cursor_row() != b.cursor_row() || a.cursor_col() != b.cursor_col()) return "text cursor";
    if (a.foreground() != b.foreground() || a.background() != b.background() ||
        a.blinking() != b.blinking()) {
        return "colours in effect";
    }
    return "";
}

inline char as_text(char glyph) { return glyph == GLYPH_EMPTY ? BLOCK_IN_TEXT : glyph; }

// A game over its own virtual console, with the means to read it back.
struct GameRig {
    GameRig() { backend.watch(console); }
    GameRig(const GameRig&) = delete;
    GameRig& operator=(const GameRig&) = delete;

    // One text per board row, top row first: '*' is a mine, any other character
    // a mine-free cell. bomb_count becomes the number of mines.
    void lay_out(const std::vector<std::string_view>& rows) {
        lay_out_board(game.state, game.mine_grid, game.shown_grid, rows);
    }

    int width() const { return static_cast<int>(game.state.board_width); }
    int height() const { return static_cast<int>(game.state.board_height); }

    // Draws the board and runs the key loop over the scripted keys, which it
    // must use up; says how the loop ended.
    Ending run_loop() {
        game.draw_board();
        const Ending ending = game.run_key_loop();
        backend.settle();
        EXPECT_EQ(backend.keys_left(), 0U);
        return ending;
    }

    const Cell& board_cell(int x, int y) const {
        return console.screen().cell(y, x + COLUMN_OFFSET);
    }

    // What the screen shows of board row y, the full block written as '%'.
    std::string shown_row(int y) const {
        std::string text;
        for (int x = 1; x <= width(); ++x) {
            text.push_back(as_text(static_cast<char>(board_cell(x, y).ch)));
        }
        return text;
    }
    std::vector<std::string> shown_rows() const {
        std::vector<std::string> rows;
        for (int y = 1; y <= height(); ++y) rows.push_back(shown_row(y));
        return rows;
    }
    // What ShownGrid holds for the board, written the same way.
    std::vector<std::string> grid_rows() const {
        std::vector<std::string> rows;
        for (int y = 1; y <= height(); ++y) {
            std::string text;
            for (int x = 1; x <= width(); ++x) text.push_back(as_text(game.shown_grid(x, y)));
            rows.push_back(text);
        }
        return rows;
    }

    // Every board cell in bright white on black but the one given, in red on black.
    void expect_board_colours(std::optional<ScreenPlace> red_cell) const {
        for (int y = 1; y <= height(); ++y) {
            for (int x = 1; x <= width(); ++x) {
                const Cell& cell = board_cell(x, y);
                const bool red = red_cell && *red_cell == ScreenPlace{y, x + COLUMN_OFFSET};
                EXPECT_EQ(cell.fg, red ? palette::RED : palette::WHITE)
                    << "board cell (" << x << ", " << y << ")";
                EXPECT_EQ(cell.bg, palette::BLACK) << "board cell (" << x << ", " << y << ")";
                EXPECT_FALSE(cell.blink) << "board cell (" << x << ", " << y << ")";
            }
        }
    }

    // The screen places written since keys last arrived (marking on), row by row.
    std::vector<ScreenPlace> written_places() const {
        std::vector<ScreenPlace> places;
        for (const auto& [row, col] : backend.written) places.push_back({row, col});
        return places;
    }

    // The number of board cells that hold a mine and show a flag.
    float flagged_mine_cells() const {
        float count = 0;
        for (int y = 1; y <= height(); ++y) {
            for (int x = 1; x <= width(); ++x) {
                if (game.mine_grid(x, y) == MINE_MARK && game.shown_grid(x, y) == GLYPH_FLAG) {
                    count += 1;
                }
            }
        }
        return count;
    }

    WatchingBackend backend;
    Console console{backend};
    Game game{console};
};

struct GameTest : ::testing::Test, GameRig {};

// The mines that a run seeded from `clock` lays on its first board of this size.
inline MineGrid mines_of_a_run(std::int32_t clock, float width, float height, std::int16_t bombs) {
    VirtualBackend backend;
    backend.set_seconds_since_midnight(clock);
    Console console{backend};
    Game game{console};
    game.random_seed_from_clock();
    game.state.board_width = width;
    game.state.board_height = height;
    game.state.bomb_count = bombs;
    game.generate_minefield();
    return game.mine_grid;
}

struct Place {
    int x = 0;  // 0: none
    int y = 0;
};

// The first mine of a board read column by column from the top left.
inline Place first_mine(const MineGrid& mines, int width, int height) {
    for (int x = 1; x <= width; ++x) {
        for (int y = 1; y <= height; ++y) {
            if (mines(x, y) == MINE_MARK) return {x, y};
        }
    }
    return {};
}

}  // namespace qolt::game_test
