// A game over a console whose backend encodes every screen it is shown, as the terminal
// backend does, so that benchmarks start from the encoder state a real run reaches.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ansi/encoder.h"
#include "console/console.h"
#include "testing/virtual_backend.h"
#include "ui/game.h"

namespace qolt::bench {

class EncodingBackend : public VirtualBackend {
public:
    explicit EncodingBackend(const TerminalCaps& caps = {}) : encoder(true, caps) {}

    void present(const Screen& screen) override {
        VirtualBackend::present(screen);
        std::string bytes;
        encoder.encode(screen, bytes);
    }

    ScreenEncoder encoder;
};

struct Board {
    float width;
    float height;
    std::int16_t mines;
};

// A game with its minefield laid from a fixed seed, nothing drawn yet.
struct Rig {
    explicit Rig(Board board, const TerminalCaps& caps = {}, std::uint32_t seed = 1)
        : backend(caps) {
        game.state.board_width = board.width;
        game.state.board_height = board.height;
        game.state.bomb_count = board.mines;
        game.random.seed(seed);
        game.generate_minefield();
    }
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    // The covered board drawn and shown with its cursor, as the key loop first shows it.
    void draw() {
        game.draw_board();
        game.redraw_cursor();
        backend.present(console.screen());
    }

    // A move key's effect without the key loop: the cursor one cell on, redrawn; shown
    // unless `show` is false (the change a benchmark then encodes).
    void move(float dx, float dy, bool show = true) {
        game.state.cursor_x += dx;
        game.state.cursor_y += dy;
        game.redraw_cursor();
        if (show) backend.present(console.screen());
    }

    // The path the terminal harness takes before it flags and opens: 30 right, 10 down, one
    // left, one up, to (30, 10), so that the encoder knows what the terminal shows there.
    void walk_as_harness() {
        for (int i = 0; i < 30; ++i) move(1, 0);
        for (int i = 0; i < 10; ++i) move(0, 1);
        move(-1, 0);
        move(0, -1);
    }

    // Keys arriving one at a time, so that the screen is shown after each as on a terminal.
    void type_slowly(std::string_view text) {
        for (char c : text) backend.type(std::string(1, c), Millis{100});
    }

    EncodingBackend backend;
    Console console{backend};
    Game game{console};
};

}  // namespace qolt::bench
