// How the encoder spells what it sends: control sequences in their shortest forms,
// colours as SGR, characters as UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qolt {

inline constexpr std::string_view HIDE_CURSOR = "\x1b[?25l";
inline constexpr std::string_view SHOW_CURSOR = "\x1b[?25h";
inline constexpr std::string_view CURSOR_HOME = "\x1b[H";
inline constexpr std::string_view ERASE_DISPLAY = "\x1b[2J";
inline constexpr std::string_view ERASE_LINE_END = "\x1b[K";
inline constexpr std::string_view REVERSE_INDEX = "\x1bM";
inline constexpr std::string_view SGR_RESET = "\x1b[0m";

// The colours and attributes the terminal writes with.
struct Pen {
    std::uint8_t fg = 7;
    std::uint8_t bg = 0;
    bool blink = false;
    bool reverse = false;
    bool bold = false;
    [[gnu::always_inline]] friend bool operator==(const Pen& a, const Pen& b) {
        return a.fg == b.fg && a.bg == b.bg && a.blink == b.blink && a.reverse == b.reverse &&
               a.bold == b.bold;
    }
};

// CSI with an optional count: the count 1 is the default and is left out.
std::string csi_count(int n, char final);
// CUP in its shortest form: parameters equal to 1 are left out.
std::string cursor_position(int row, int col);
// The SGR from `from` (nothing when the terminal's pen is unknown) to `to`: only what
// changes, or a reset with every colour said when that is shorter. Without `colours` no
// colour is said at all: only the attributes.
void append_sgr(const Pen* from, const Pen& to, std::string& out, bool colours = true);

// The size of what append_sgr appends, counted without writing it.
std::size_t sgr_size(const Pen* from, const Pen& to, bool colours = true);
// The size of csi_count(n, final).
[[gnu::always_inline]] constexpr std::size_t csi_count_size(int n) {
    return n == 1 ? 3 : n < 10 ? 4 : n < 100 ? 5 : 6;
}
// The size of cursor_position(row, col).
[[gnu::always_inline]] constexpr std::size_t cursor_position_size(int row, int col) {
    return 3 + (row == 1 ? 0 : csi_count_size(row) - 3) + (col == 1 ? 0 : csi_count_size(col) - 2);
}

void append_utf8(char32_t cp, std::string& out);
std::size_t utf8_size(char32_t cp);

void keep_shorter(std::string& best, std::string candidate);

}  // namespace qolt
