#include "ansi/sequences.h"

#include <algorithm>
#include <array>

namespace qolt {
namespace {

// PC palette order (black, blue, green, cyan, red, magenta, brown, grey) to ANSI order.
constexpr std::array<int, 8> ANSI_COLOUR{0, 4, 2, 6, 1, 5, 3, 7};

int foreground_code(std::uint8_t fg) {
    const int base = fg < 8 ? 30 : 90;
    return base + ANSI_COLOUR[fg % 8U];
}

// 8-15 only behind a full block sent as a blank: the bright-background form, the pair of
// the bright foregrounds above.
int background_code(std::uint8_t bg) {
    const int base = bg < 8 ? 40 : 100;
    return base + ANSI_COLOUR[bg % 8U];
}

}  // namespace

std::string csi_count(int n, char final) {
    std::string s = "\x1b[";
    if (n != 1) s += std::to_string(n);
    s.push_back(final);
    return s;
}

std::string cursor_position(int row, int col) {
    std::string s = "\x1b[";
    if (row != 1) s += std::to_string(row);
    if (col != 1) {
        s.push_back(';');
        s += std::to_string(col);
    }
    s.push_back('H');
    return s;
}

void append_sgr(const Pen* from, const Pen& to, std::string& out, bool colours) {
    std::string codes;
    auto add = [](std::string& list, int code) {
        if (!list.empty()) list.push_back(';');
        list += std::to_string(code);
    };
    // Whatever the terminal had (bold, underline, default colours) goes, and the
    // colours are always said after a reset.
    std::string reset;
    add(reset, 0);
    if (colours) {
        add(reset, foreground_code(to.fg));
        add(reset, background_code(to.bg));
    }
    if (to.bold) add(reset, 1);
    if (to.blink) add(reset, 5);
    if (to.reverse) add(reset, 7);
    if (from == nullptr) {
        codes = reset;
    } else {
        if (colours && to.fg != from->fg) add(codes, foreground_code(to.fg));
        if (colours && to.bg != from->bg) add(codes, background_code(to.bg));
        if (to.bold != from->bold) add(codes, to.bold ? 1 : 22);
        if (to.blink != from->blink) add(codes, to.blink ? 5 : 25);
        if (to.reverse != from->reverse) add(codes, to.reverse ? 7 : 27);
        if (reset.size() < codes.size()) codes = reset;
    }
    if (codes.empty()) return;
    out += "\x1b[";
    out += codes;
    out.push_back('m');
}

std::size_t sgr_size(const Pen* from, const Pen& to, bool colours) {
    // Every foreground code has two digits, a background code two or three (100-107).
    const std::size_t bg_digits = to.bg < 8 ? 2 : 3;
    const std::size_t attributes =
        (to.bold ? 2U : 0U) + (to.blink ? 2U : 0U) + (to.reverse ? 2U : 0U);
    const std::size_t reset = 1U + (colours ? 3U + 1U + bg_digits : 0U) + attributes;
    std::size_t codes = reset;
    if (from != nullptr) {
        std::size_t size = 0;
        auto add = [&size](std::size_t digits) { size += (size == 0 ? 0 : 1) + digits; };
        if (colours && to.fg != from->fg) add(2);
        if (colours && to.bg != from->bg) add(bg_digits);
        if (to.bold != from->bold) add(to.bold ? 1 : 2);
        if (to.blink != from->blink) add(to.blink ? 1 : 2);
        if (to.reverse != from->reverse) add(to.reverse ? 1 : 2);
        codes = std::min(size, reset);
    }
    return codes == 0 ? 0 : 3 + codes;
}

void append_utf8(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0U | (cp >> 6U)));
        out.push_back(static_cast<char>(0x80U | (cp & 0x3FU)));
    } else {
        // Code page 437 has nothing beyond the Basic Multilingual Plane.
        out.push_back(static_cast<char>(0xE0U | (cp >> 12U)));
        out.push_back(static_cast<char>(0x80U | ((cp >> 6U) & 0x3FU)));
        out.push_back(static_cast<char>(0x80U | (cp & 0x3FU)));
    }
}

std::size_t utf8_size(char32_t cp) { return cp < 0x80 ? 1 : cp < 0x800 ? 2 : 3; }

void keep_shorter(std::string& best, std::string candidate) {
    if (candidate.size() < best.size()) best = std::move(candidate);
}

}  // namespace qolt
