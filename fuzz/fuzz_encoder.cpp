// The screen encoder against the strict interpreter of the tests. The first byte
// chooses the terminal's capabilities, one bit each: back-colour erase, ECH, EL, ED,
// REP, RI, CHA, VPA. The second: bit 0 set for no UTF-8, bit 4 set for a repeat of ASCII
// only (as tmux has it), bit 5 set for no colours (and then bit 6 for no reverse video,
// bit 7 for no blink; bold it has), bits 1-3 the terminal's size
// (25 x 80, 24 x 80, 30 x 100, 26 x 80, 25 x 81, 24 x 120, 23 x 80, then 25 x 80 again). Then
// operations on the screen model, each starting with a byte whose low three bits choose:
//   0 one cell (row, column, character, look)     1 a run in a row (row, column,
//   2 a column from a row down (column, row,          length, character, look)
//     character, look)                            3 clear in a look (look)
//   4 scroll                                      5 the cursor (row, column, flags:
//   6 show the screen                                bit 0 visible, bit 1 past the end)
//   7 someone else draws over the terminal (a character), which the encoder is told
// A look is the foreground in the low four bits, the background in bits 4-6, blink in
// bit 7. After every "show" and at the end the terminal must show the model exactly,
// and a second encode must have nothing to send.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ansi/encoder.h"
#include "fuzz/fuzz_check.h"
#include "testing/ansi_interpreter.h"
#include "text/screen.h"

namespace {

using qolt::Cell;
using qolt::Screen;
using qolt::ScreenEncoder;
using qolt::TerminalCaps;
using qolt::fuzz::escaped;
using qolt::fuzz::Input;
using qolt::fuzz::require;
using qolt::testing::AnsiInterpreter;

constexpr std::size_t MAX_OPERATIONS = 3000;

struct Size {
    int rows;
    int cols;
};
constexpr Size SIZES[8] = {{25, 80}, {24, 80},  {30, 100}, {26, 80},
                           {25, 81}, {24, 120}, {23, 80},  {25, 80}};

Cell looking(std::uint8_t ch, std::uint8_t look) {
    return Cell{ch, static_cast<std::uint8_t>(look & 15U),
                static_cast<std::uint8_t>((look >> 4U) & 7U), (look & 0x80U) != 0};
}

TerminalCaps caps_from(std::uint8_t bits) {
    TerminalCaps caps;
    caps.back_colour_erase = (bits & 1U) != 0;
    caps.erase_chars = (bits & 2U) != 0;
    caps.erase_line = (bits & 4U) != 0;
    caps.erase_display = (bits & 8U) != 0;
    caps.repeat = (bits & 16U) != 0;
    caps.reverse_index = (bits & 32U) != 0;
    caps.column_absolute = (bits & 64U) != 0;
    caps.row_absolute = (bits & 128U) != 0;
    return caps;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input input(data, size);
    TerminalCaps caps = caps_from(input.byte());
    const std::uint8_t terminal = input.byte();
    caps.repeat_beyond_ascii = caps.repeat && (terminal & 16U) == 0;
    caps.no_colour = (terminal & 32U) != 0;
    caps.reverse_video = (terminal & 64U) == 0;
    caps.blink = (terminal & 128U) == 0;
    caps.bold = true;
    const bool utf8 = (terminal & 1U) == 0;
    const Size term_size = SIZES[(terminal >> 1U) & 7U];
    const int rows_shown = std::min(term_size.rows, Screen::ROWS);

    ScreenEncoder encoder(utf8, caps);
    encoder.set_geometry(rows_shown, term_size.cols > Screen::COLS, term_size.rows > rows_shown);
    AnsiInterpreter term(term_size.rows, term_size.cols, true, caps);
    term.scribble(U'Z');
    Screen screen;
    std::string all_bytes;

    auto show = [&] {
        std::string out;
        encoder.encode(screen, out);
        term.feed(out);
        all_bytes += out;
        auto detail = [&] { return "bytes: " + escaped(all_bytes); };
        require(term.errors().empty(), "the interpreter takes every byte",
                [&] { return term.errors().front() + "\n" + detail(); });
        const std::string differs = qolt::testing::difference(term, screen, rows_shown, utf8);
        require(differs.empty(), "the terminal shows the model",
                [&] { return differs + "\n" + detail(); });
        require(term.scrolls() == 0, "the terminal never scrolls", detail);
        out.clear();
        encoder.encode(screen, out);
        require(out.empty(), "a screen shown once needs nothing more",
                [&] { return escaped(out); });
    };

    for (std::size_t n = 0; n < MAX_OPERATIONS && !input.empty(); ++n) {
        const std::uint8_t op = input.byte() & 7U;
        switch (op) {
        case 0: {
            const int row = input.byte() % Screen::ROWS + 1;
            const int col = input.byte() % Screen::COLS + 1;
            const std::uint8_t ch = input.byte();
            screen.cell(row, col) = looking(ch, input.byte());
            break;
        }
        case 1: {
            const int row = input.byte() % Screen::ROWS + 1;
            const int first = input.byte() % Screen::COLS + 1;
            const int length = input.byte() % Screen::COLS;
            const std::uint8_t ch = input.byte();
            const Cell cell = looking(ch, input.byte());
            for (int col = first; col <= std::min(Screen::COLS, first + length); ++col)
                screen.cell(row, col) = cell;
            break;
        }
        case 2: {
            const int col = input.byte() % Screen::COLS + 1;
            const int first = input.byte() % Screen::ROWS + 1;
            const std::uint8_t ch = input.byte();
            const Cell cell = looking(ch, input.byte());
            for (int row = first; row <= Screen::ROWS; ++row) screen.cell(row, col) = cell;
            break;
        }
        case 3: {
            const std::uint8_t look = input.byte();
            screen.set_color((look & 15U) + ((look & 0x80U) != 0 ? 16 : 0), (look >> 4U) & 7U);
            screen.clear();
            break;
        }
        case 4: screen.scroll(); break;
        case 5: {
            const int row = input.byte() % Screen::ROWS + 1;
            const int col = input.byte() % Screen::COLS + 1;
            const std::uint8_t flags = input.byte();
            screen.set_cursor_visible((flags & 1U) != 0);
            if ((flags & 2U) != 0) {
                screen.move_cursor_past_end(row);
            } else {
                screen.move_cursor(row, col);
            }
            break;
        }
        case 6: show(); break;
        default:
            term.scribble(static_cast<char32_t>('!' + input.byte() % 90));
            encoder.invalidate();
            all_bytes += "<drawn over>";
        }
    }
    show();
    return 0;
}
