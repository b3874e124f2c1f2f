#include "text/pc_keyboard.h"

#include <array>
#include <utility>

#include "text/cp437.h"
#include "text/keys.h"

namespace qolt {
namespace {

// The main block's rows as a US keyboard prints them, each from the make code
// of its first key. Alt with a key of the top row gives 120 onwards; Alt with
// any other gives the key's make code.
struct Row {
    std::string_view keys;
    std::uint8_t first_make_code;
};
constexpr std::array<Row, 4> MAIN_BLOCK{{
    {"1234567890-=", 2},
    {"qwertyuiop[]", 16},
    {"asdfghjkl;'`", 30},
    {"\\zxcvbnm,./", 43},
}};
constexpr std::uint8_t ALT_1 = 120;

// One of a key's forms: a character, a scan code, or nothing.
struct Form {
    enum Kind : std::uint8_t { NONE, CHAR, SCAN } kind = NONE;
    std::uint8_t value = 0;

    std::string text() const {
        switch (kind) {
        case CHAR: return key::plain(static_cast<char>(value));
        case SCAN: return key::extended(value);
        default: return {};
        }
    }
};
constexpr Form chr(int c) { return {Form::CHAR, static_cast<std::uint8_t>(c)}; }
constexpr Form scan(int s) { return {Form::SCAN, static_cast<std::uint8_t>(s)}; }

struct NamedKey {
    Form plain, shift, ctrl, alt;
};

// The BIOS's codes for the keys without a character of their own.
constexpr std::array<NamedKey, 26> NAMED_KEYS{{
    {chr(key::ENTER), chr(key::ENTER), chr('\n'), scan(28)},
    {chr(key::ESCAPE), chr(key::ESCAPE), chr(key::ESCAPE), scan(1)},
    {chr(key::BACKSPACE), chr(key::BACKSPACE), chr(127), scan(14)},
    {chr('\t'), scan(15), scan(148), scan(165)},
    {scan(key::HOME), scan(key::HOME), scan(119), scan(151)},
    {scan(key::UP), scan(key::UP), scan(141), scan(152)},
    {scan(key::PAGE_UP), scan(key::PAGE_UP), scan(132), scan(153)},
    {scan(key::LEFT), scan(key::LEFT), scan(115), scan(155)},
    {scan(key::RIGHT), scan(key::RIGHT), scan(116), scan(157)},
    {scan(key::END), scan(key::END), scan(117), scan(159)},
    {scan(key::DOWN), scan(key::DOWN), scan(145), scan(160)},
    {scan(key::PAGE_DOWN), scan(key::PAGE_DOWN), scan(118), scan(161)},
    {scan(key::INSERT), scan(key::INSERT), scan(146), scan(162)},
    {scan(key::DELETE_KEY), scan(key::DELETE_KEY), scan(147), scan(163)},
    {scan(59), scan(84), scan(94), scan(104)},
    {scan(60), scan(85), scan(95), scan(105)},
    {scan(61), scan(86), scan(96), scan(106)},
    {scan(62), scan(87), scan(97), scan(107)},
    {scan(63), scan(88), scan(98), scan(108)},
    {scan(64), scan(89), scan(99), scan(109)},
    {scan(65), scan(90), scan(100), scan(110)},
    {scan(66), scan(91), scan(101), scan(111)},
    {scan(67), scan(92), scan(102), scan(112)},
    {scan(68), scan(93), scan(103), scan(113)},
    {scan(key::F11), scan(135), scan(137), scan(139)},
    {scan(key::F12), scan(136), scan(138), scan(140)},
}};

}  // namespace

std::optional<std::uint8_t> alt_code_at(std::uint8_t make_code) {
    for (std::size_t row = 0; row < MAIN_BLOCK.size(); ++row) {
        const std::size_t first = MAIN_BLOCK[row].first_make_code;
        if (make_code < first || make_code - first >= MAIN_BLOCK[row].keys.size()) continue;
        if (row == 0) return static_cast<std::uint8_t>(ALT_1 + (make_code - first));
        return make_code;
    }
    return std::nullopt;
}

std::optional<std::uint8_t> alt_code_of(char c) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    for (const Row& row : MAIN_BLOCK) {
        const auto at = row.keys.find(c);
        if (at != std::string_view::npos)
            return alt_code_at(static_cast<std::uint8_t>(row.first_make_code + at));
    }
    return std::nullopt;
}

std::string named_key_text(std::string_view plain_text, Modifier modifier) {
    for (const NamedKey& named : NAMED_KEYS) {
        if (named.plain.text() != plain_text) continue;
        switch (modifier) {
        case Modifier::NONE: return named.plain.text();
        case Modifier::SHIFT: return named.shift.text();
        case Modifier::CTRL: return named.ctrl.text();
        case Modifier::ALT: return named.alt.text();
        }
    }
    return {};
}

std::string typed_key_text(char32_t code) {
    if (code == 0) return {};
    if (code < 0x80) return key::plain(static_cast<char>(code));
    // The code page's low characters share their codes with control keys: a
    // typed "←" must not read as Escape, nor "♪" as Enter.
    const auto ch = unicode_to_cp437(code);
    if (ch && *ch >= 0x80) return key::plain(static_cast<char>(*ch));
    return {};
}

}  // namespace qolt
