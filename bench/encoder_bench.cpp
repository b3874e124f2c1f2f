// Turning screen changes into terminal bytes: each case starts from the encoder state that a
// real run has when the key arrives (the terminal harness's path over the 23 x 69 board), and
// reports the bytes it writes beside the time.
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>
#include <variant>

#include "ansi/capabilities.h"
#include "testing/bench_support.h"

namespace qolt::bench {
namespace {

constexpr std::int16_t MINES = 200;

// Encodes `target` from a fresh copy of `shown` in every pass: the copy (8 B of cells) is
// timed too, and `encoder_copy` shows what it costs alone.
void encode_change(benchmark::State& state, const ScreenEncoder& shown, const Screen& target) {
    std::string out;
    for (auto _ : state) {
        ScreenEncoder encoder = shown;
        out.clear();
        encoder.encode(target, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(out.size());
}

void encoder_copy(benchmark::State& state) {
    Rig rig(Board{69, 23, MINES});
    rig.draw();
    for (auto _ : state) {
        ScreenEncoder encoder = rig.backend.encoder;
        benchmark::DoNotOptimize(&encoder);
    }
}
BENCHMARK(encoder_copy);

void cursor_move(benchmark::State& state, float dx, float dy) {
    Rig rig(Board{69, 23, MINES});
    rig.draw();
    rig.walk_as_harness();
    rig.move(dx, dy, false);
    encode_change(state, rig.backend.encoder, rig.console.screen());
}
BENCHMARK_CAPTURE(cursor_move, right, 1.0F, 0.0F);
BENCHMARK_CAPTURE(cursor_move, down, 0.0F, 1.0F);

void flag(benchmark::State& state) {
    Rig rig(Board{69, 23, MINES});
    rig.draw();
    rig.walk_as_harness();
    rig.game.toggle_flag();
    rig.game.redraw_cursor();
    encode_change(state, rig.backend.encoder, rig.console.screen());
}
BENCHMARK(flag);

// Opens the cross at (30, 10), or at the first mine-free cell to its right.
void open_cross_there(Rig& rig) {
    rig.draw();
    rig.walk_as_harness();
    while (rig.game.mine_grid(to_index(rig.game.state.cursor_x), 10) == MINE_MARK) rig.move(1, 0);
    rig.game.open_cell();
    rig.game.redraw_cursor();
}

void open_cross(benchmark::State& state, std::int16_t mines) {
    Rig rig(Board{69, 23, mines});
    open_cross_there(rig);
    encode_change(state, rig.backend.encoder, rig.console.screen());
}
// No mines: all 91 cells of the cross open, each a 3-byte full block; the most bytes.
BENCHMARK_CAPTURE(open_cross, no_mines, std::int16_t{0});
BENCHMARK_CAPTURE(open_cross, 200_mines, MINES);

// The menu and the custom entry typed key by key, each screen shown as it comes; then the
// board that the last Enter brings.
void largest_board_over_menu(benchmark::State& state) {
    Rig rig(Board{2, 2, 0});
    rig.type_slowly("423\r69\r200\r");
    rig.console.set_color(15, 0);
    rig.console.clear();
    const MenuChoice choice = rig.game.difficulty.select_difficulty();
    const BoardSpec* board = std::get_if<BoardSpec>(&choice);
    if (board == nullptr || board->width != 69 || board->height != 23)
        throw std::logic_error("the custom entry did not give the 23 x 69 board");
    take_board(rig.game.state, *board);
    rig.game.generate_minefield();
    rig.game.draw_board();
    rig.game.redraw_cursor();
    encode_change(state, rig.backend.encoder, rig.console.screen());
}
BENCHMARK(largest_board_over_menu);

// Everything written again, as after a resize or a return from suspension.
void full_repaint(benchmark::State& state, const Screen& target) {
    ScreenEncoder encoder;
    std::string out;
    for (auto _ : state) {
        encoder.invalidate();
        out.clear();
        encoder.encode(target, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(out.size());
}

void full_repaint_title(benchmark::State& state) {
    Rig rig(Board{2, 2, 0});
    rig.console.clear();
    rig.game.title.show_title();
    full_repaint(state, rig.console.screen());
}
BENCHMARK(full_repaint_title);

// The first frame a player sees: the title over the screen the terminal was just cleared to,
// by a terminal that has every sequence the encoder knows, as xterm has.
void title_after_clear(benchmark::State& state) {
    Rig rig(Board{2, 2, 0});
    rig.console.clear();
    rig.game.title.show_title();
    const Screen& title = rig.console.screen();
    std::string out;
    for (auto _ : state) {
        ScreenEncoder encoder;
        encoder.set_capabilities(all_capabilities());
        out.clear();
        encoder.clear(out);
        encoder.encode(title, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK(title_after_clear);

void full_repaint_largest_board(benchmark::State& state) {
    Rig rig(Board{69, 23, MINES});
    open_cross_there(rig);
    full_repaint(state, rig.console.screen());
}
BENCHMARK(full_repaint_largest_board);

// The costliest screen there is: every cell its own character and colours.
void full_repaint_varied(benchmark::State& state) {
    Screen screen;
    std::uint32_t seed = 7;
    auto next = [&seed] {
        seed = seed * 1664525U + 1013904223U;
        return seed >> 8U;
    };
    for (int row = 1; row <= Screen::ROWS; ++row)
        for (int col = 1; col <= Screen::COLS; ++col)
            screen.cell(row, col) = Cell{static_cast<std::uint8_t>(next() % 256U),
                                         static_cast<std::uint8_t>(next() % 16U),
                                         static_cast<std::uint8_t>(next() % 8U), next() % 5U == 0};
    full_repaint(state, screen);
}
BENCHMARK(full_repaint_varied);

}  // namespace
}  // namespace qolt::bench
