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

namespace {

// The numbers of one SGR sequence, at most a reset, two colours and three attributes.
struct SgrCodes {
    std::array<int, 6> code{};
    std::size_t count = 0;

    void add(int c) { code[count++] = c; }
};

// Whatever the terminal had (bold, underline, default colours) goes, and the colours are
// always said after a reset.
SgrCodes reset_codes(const Pen& to, bool colours) {
    SgrCodes codes;
    codes.add(0);
    if (colours) {
        codes.add(foreground_code(to.fg));
        codes.add(background_code(to.bg));
    }
    if (to.bold) codes.add(1);
    if (to.blink) codes.add(5);
    if (to.reverse) codes.add(7);
    return codes;
}

SgrCodes change_codes(const Pen& from, const Pen& to, bool colours) {
    SgrCodes codes;
    if (colours && to.fg != from.fg) codes.add(foreground_code(to.fg));
    if (colours && to.bg != from.bg) codes.add(background_code(to.bg));
    if (to.bold != from.bold) codes.add(to.bold ? 1 : 22);
    if (to.blink != from.blink) codes.add(to.blink ? 5 : 25);
    if (to.reverse != from.reverse) codes.add(to.reverse ? 7 : 27);
    return codes;
}

// The text sizes of the two lists above (the numbers and the ';' between them), counted
// without making them: pricing asks for them far more often than anything is written.
std::size_t reset_size(const Pen& to, bool colours) {
    // "0", then ";3x;4x" (";10x" for a bright background), then ";1", ";5", ";7".
    const std::size_t colour = colours ? (to.bg < 8 ? 6U : 7U) : 0U;
    return 1U + colour + (to.bold ? 2U : 0U) + (to.blink ? 2U : 0U) + (to.reverse ? 2U : 0U);
}

std::size_t change_size(const Pen& from, const Pen& to, bool colours) {
    std::size_t size = 0;
    auto add = [&size](std::size_t digits) { size += (size == 0 ? 0 : 1) + digits; };
    if (colours && to.fg != from.fg) add(2);
    if (colours && to.bg != from.bg) add(to.bg < 8 ? 2 : 3);
    if (to.bold != from.bold) add(to.bold ? 1 : 2);
    if (to.blink != from.blink) add(to.blink ? 1 : 2);
    if (to.reverse != from.reverse) add(to.reverse ? 1 : 2);
    return size;
}

}  // namespace

void append_sgr(const Pen* from, const Pen& to, std::string& out, bool colours) {
    // The shorter of a reset and the changes alone; nothing when nothing changes.
    const bool reset = from == nullptr || reset_size(to, colours) < change_size(*from, to, colours);
    const SgrCodes codes = reset ? reset_codes(to, colours) : change_codes(*from, to, colours);
    if (codes.count == 0) return;
    out += "\x1b[";
    for (std::size_t i = 0; i < codes.count; ++i) {
        if (i != 0) out.push_back(';');
        out += std::to_string(codes.code[i]);
    }
    out.push_back('m');
}

std::size_t sgr_size(const Pen* from, const Pen& to, bool colours) {
    const std::size_t reset = reset_size(to, colours);
    const std::size_t codes =
        from == nullptr ? reset : std::min(change_size(*from, to, colours), reset);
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
