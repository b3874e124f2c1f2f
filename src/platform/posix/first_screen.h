// The game's first screen as the terminal edition sends it, made when the game is built for
// the terminals most players start it in: it goes out as soon as the terminal is taken, before
// the game has drawn it, reads the time of day or runs the encoder.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "ansi/ansi_display.h"
#include "ansi/capabilities.h"
#include "console/console.h"
#include "text/screen.h"
#include "ui/run_once.h"

namespace qolt::first_screen {

// Beside the repertoire, what of a terminal's size the bytes of one screen depend on: its rows
// up to one more than the game's, and its columns up to one more.
struct Size {
    int rows;
    int cols;
    friend constexpr bool operator==(const Size&, const Size&) = default;
};
constexpr Size size_class(int rows, int cols) {
    return {std::min(rows, Screen::ROWS + 1), std::min(cols, Screen::COLS + 1)};
}

constexpr std::size_t REPERTOIRES = 2;

// What xterm's entry gives (and alacritty's, VTE's, PuTTY's), and tmux's, which sends the
// first screen in the same bytes.
inline std::array<TerminalCaps, REPERTOIRES> repertoires() {
    TerminalCaps xterm = all_capabilities();
    xterm.mouse_reports = true;
    TerminalCaps tmux = xterm;
    tmux.repeat_beyond_ascii = false;
    return {xterm, tmux};
}

// Exactly 80 columns with room for the title, and a window larger both ways: the ones most
// players have. Each kept screen is constants of the game's own memory.
constexpr std::array<Size, 5> SIZES{{{23, 80}, {24, 80}, {25, 80}, {25, 81}, {26, 81}}};

// The bytes for each repertoire and size, as the build made them (empty where it could not
// run the game it builds).
using Table = std::array<std::array<std::string_view, SIZES.size()>, REPERTOIRES>;
extern const Table PREPARED;

// The screen the game shows first: the game run until it first waits, which ends it.
inline Screen game_first_screen() {
    struct FirstOnly : Backend {
        void present(const Screen& screen) override {
            if (!first) first = screen;
        }
        void read_input(std::deque<Input>& inputs, std::optional<Millis> /*deadline*/) override {
            inputs.push_back(Input::of_end(Ending::INTERRUPTED));
        }
        Millis now() override { return Millis{0}; }
        std::int32_t seconds_since_midnight() override { return 0; }
        std::optional<Screen> first;
    } backend;
    run_once(backend);
    return backend.first.value_or(Screen{});
}

// What the display sends to take a terminal of these capabilities and this size (in UTF-8)
// and show `screen` on it: the bytes the build keeps.
inline std::string taking_bytes(const Screen& screen, const TerminalCaps& caps, int rows,
                                int cols) {
    AnsiDisplay display(true);
    display.set_capabilities(caps);
    display.resize(rows, cols);
    return display.repaint(screen);
}

// The bytes that take a terminal with these capabilities and this size and show the game's
// first screen on it (in UTF-8), or nothing where none were made.
std::string_view prepared(const TerminalCaps& caps, bool utf8, int rows, int cols);

}  // namespace qolt::first_screen
