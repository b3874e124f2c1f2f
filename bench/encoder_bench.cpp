// Turning screen changes into terminal bytes: each case starts from the encoder state that a
// real run has when the key arrives (the terminal harness's path over the 23 x 69 board), and
// reports the bytes it writes beside the time. Every case runs with the repertoires players'
// terminals give the encoder, read from the terminfo entries here as the game reads them, and
// with none (a terminal without an entry).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <variant>
#include <vector>

#include "ansi/capabilities.h"
#include "platform/posix/terminfo_search.h"
#include "testing/bench_support.h"

namespace qolt::bench {
namespace {

constexpr std::int16_t MINES = 200;

struct Repertoire {
    std::string name;
    TerminalCaps caps;
};

// The entries the game finds for these terminals; one not installed here is left out.
std::vector<Repertoire> repertoires() {
    std::vector<Repertoire> found;
    struct Named {
        const char* term;
        bool in_tmux;
        const char* name;
    };
    for (const Named& n : {Named{"xterm-256color", false, "xterm-256color"},
                           Named{"tmux-256color", true, "tmux"}, Named{"linux", false, "linux"}}) {
        TerminalEnvironment env;
        env.term = n.term;
        env.in_tmux = n.in_tmux;
        const TerminalCaps caps = terminal_capabilities(env);
        if (caps == TerminalCaps{}) {
            std::fprintf(stderr, "encoder bench: no terminfo entry for %s here; left out\n",
                         n.term);
            continue;
        }
        found.push_back({n.name, caps});
    }
    found.push_back({"none", TerminalCaps{}});
    return found;
}

// Encodes `target` from a fresh copy of `shown` in every pass: the copy is timed too, and
// `encoder_copy` shows what it costs alone.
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

void encoder_copy(benchmark::State& state, const TerminalCaps& caps) {
    Rig rig(Board{69, 23, MINES}, caps);
    rig.draw();
    for (auto _ : state) {
        ScreenEncoder encoder = rig.backend.encoder;
        benchmark::DoNotOptimize(&encoder);
    }
}

// The screen shown again with nothing changed, as after a key that does nothing.
void unchanged(benchmark::State& state, const TerminalCaps& caps) {
    Rig rig(Board{69, 23, MINES}, caps);
    rig.draw();
    rig.walk_as_harness();
    encode_change(state, rig.backend.encoder, rig.console.screen());
}

void cursor_move(benchmark::State& state, const TerminalCaps& caps, float dx, float dy) {
    Rig rig(Board{69, 23, MINES}, caps);
    rig.draw();
    rig.walk_as_harness();
    rig.move(dx, dy, false);
    encode_change(state, rig.backend.encoder, rig.console.screen());
}

// A move on the smallest board of the menu, 10 x 10, from its middle.
void cursor_move_10x10(benchmark::State& state, const TerminalCaps& caps) {
    Rig rig(Board{10, 10, 25}, caps);
    rig.draw();
    for (int i = 0; i < 4; ++i) rig.move(1, 0);
    for (int i = 0; i < 4; ++i) rig.move(0, 1);
    rig.move(1, 0, false);
    encode_change(state, rig.backend.encoder, rig.console.screen());
}

void flag(benchmark::State& state, const TerminalCaps& caps) {
    Rig rig(Board{69, 23, MINES}, caps);
    rig.draw();
    rig.walk_as_harness();
    rig.game.toggle_flag();
    rig.game.redraw_cursor();
    encode_change(state, rig.backend.encoder, rig.console.screen());
}

// Opens the cross at (30, 10), or at the first mine-free cell to its right.
void open_cross_there(Rig& rig) {
    rig.draw();
    rig.walk_as_harness();
    while (rig.game.mine_grid(to_index(rig.game.state.cursor_x), 10) == MINE_MARK) rig.move(1, 0);
    rig.game.open_cell();
    rig.game.redraw_cursor();
}

// No mines: all 91 cells of the cross open, each a full block; the most bytes.
void open_cross(benchmark::State& state, const TerminalCaps& caps, std::int16_t mines) {
    Rig rig(Board{69, 23, mines}, caps);
    open_cross_there(rig);
    encode_change(state, rig.backend.encoder, rig.console.screen());
}

// A cross on the smallest board of the menu, opened from its middle (or the first mine-free
// cell to its right).
void open_cross_10x10(benchmark::State& state, const TerminalCaps& caps) {
    Rig rig(Board{10, 10, 25}, caps);
    rig.draw();
    for (int i = 0; i < 4; ++i) rig.move(1, 0);
    for (int i = 0; i < 4; ++i) rig.move(0, 1);
    while (rig.game.mine_grid(to_index(rig.game.state.cursor_x), 5) == MINE_MARK) rig.move(1, 0);
    rig.game.open_cell();
    rig.game.redraw_cursor();
    encode_change(state, rig.backend.encoder, rig.console.screen());
}

// Opening a mine at (30, 10) or the first to its right: every mine of the board shown.
void loss(benchmark::State& state, const TerminalCaps& caps) {
    Rig rig(Board{69, 23, MINES}, caps);
    rig.draw();
    rig.walk_as_harness();
    while (rig.game.mine_grid(to_index(rig.game.state.cursor_x), 10) != MINE_MARK) rig.move(1, 0);
    // The loss shows itself while it pauses: the encoder as it was before.
    const ScreenEncoder before = rig.backend.encoder;
    rig.game.open_cell();
    encode_change(state, before, rig.console.screen());
}

// The menu and the custom entry typed key by key, each screen shown as it comes; then the
// board that the last Enter brings.
void largest_board_over_menu(benchmark::State& state, const TerminalCaps& caps) {
    Rig rig(Board{2, 2, 0}, caps);
    rig.type_slowly("423\r69\r200\r");
    rig.console.set_color(15, 0);
    rig.console.clear();
    const MenuChoice choice = rig.game.difficulty.select_difficulty();
    const BoardSpec* board = std::get_if<BoardSpec>(&choice);
    if (board == nullptr || board->width != 69 || board->height != 23) {
        state.SkipWithError("the custom entry did not give the 23 x 69 board");
        return;
    }
    take_board(rig.game.state, *board);
    rig.game.generate_minefield();
    rig.game.draw_board();
    rig.game.redraw_cursor();
    encode_change(state, rig.backend.encoder, rig.console.screen());
}

// Everything written again, as after a resize or a return from suspension.
void full_repaint(benchmark::State& state, const TerminalCaps& caps, const Screen& target) {
    ScreenEncoder encoder(true, caps);
    std::string out;
    for (auto _ : state) {
        encoder.invalidate();
        out.clear();
        encoder.encode(target, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(out.size());
}

void full_repaint_title(benchmark::State& state, const TerminalCaps& caps) {
    Rig rig(Board{2, 2, 0}, caps);
    rig.console.clear();
    rig.game.title.show_title();
    full_repaint(state, caps, rig.console.screen());
}

// The first frame a player sees: the title over the screen the terminal was just cleared to.
void title_after_clear(benchmark::State& state, const TerminalCaps& caps) {
    Rig rig(Board{2, 2, 0}, caps);
    rig.console.clear();
    rig.game.title.show_title();
    const Screen& title = rig.console.screen();
    std::string out;
    for (auto _ : state) {
        ScreenEncoder encoder(true, caps);
        out.clear();
        encoder.clear(out);
        encoder.encode(title, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(out.size());
}

void full_repaint_largest_board(benchmark::State& state, const TerminalCaps& caps) {
    Rig rig(Board{69, 23, MINES}, caps);
    open_cross_there(rig);
    full_repaint(state, caps, rig.console.screen());
}

// The costliest screen there is: every cell its own character and colours.
void full_repaint_varied(benchmark::State& state, const TerminalCaps& caps) {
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
    full_repaint(state, caps, screen);
}

void register_all() {
    for (const Repertoire& r : repertoires()) {
        const TerminalCaps caps = r.caps;
        auto add = [&](const char* name, auto&& body) {
            benchmark::RegisterBenchmark(
                (std::string(name) + "/" + r.name).c_str(),
                [caps, body](benchmark::State& state) { body(state, caps); });
        };
        add("encoder_copy", encoder_copy);
        add("unchanged", unchanged);
        add("cursor_move_right",
            [](benchmark::State& s, const TerminalCaps& c) { cursor_move(s, c, 1.0F, 0.0F); });
        add("cursor_move_down",
            [](benchmark::State& s, const TerminalCaps& c) { cursor_move(s, c, 0.0F, 1.0F); });
        add("cursor_move_10x10", cursor_move_10x10);
        add("flag", flag);
        add("open_cross_no_mines",
            [](benchmark::State& s, const TerminalCaps& c) { open_cross(s, c, 0); });
        add("open_cross_200_mines",
            [](benchmark::State& s, const TerminalCaps& c) { open_cross(s, c, MINES); });
        add("open_cross_10x10", open_cross_10x10);
        add("loss_200_mines", loss);
        add("largest_board_over_menu", largest_board_over_menu);
        add("title_after_clear", title_after_clear);
        add("full_repaint_title", full_repaint_title);
        add("full_repaint_largest_board", full_repaint_largest_board);
        add("full_repaint_varied", full_repaint_varied);
    }
}

// Before main: the registry is read when the benchmarks run.
const bool registered = (register_all(), true);

}  // namespace
}  // namespace qolt::bench
