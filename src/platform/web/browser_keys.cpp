#include "platform/web/browser_keys.h"

#include <array>
#include <optional>

#include "text/cp437.h"
#include "text/keys.h"

namespace qolt {
namespace {

// One of a named key's four forms: a character, a scan code, or nothing.
struct Form {
    enum Kind : unsigned char { kNone, kChar, kScan } kind = kNone;
    unsigned char value = 0;
};
constexpr Form chr(int c) { return {Form::kChar, static_cast<unsigned char>(c)}; }
constexpr Form scan(int s) { return {Form::kScan, static_cast<unsigned char>(s)}; }

struct NamedKey {
    std::string_view name;
    Form plain, shift, ctrl, alt;
};

// The BIOS's codes for the keys without a character of their own.
constexpr std::array<NamedKey, 28> kNamedKeys{{
    {"Enter", chr(13), chr(13), chr(10), scan(28)},
    {"Escape", chr(27), chr(27), chr(27), scan(1)},
    {"Backspace", chr(8), chr(8), chr(127), scan(14)},
    {"Tab", chr(9), scan(15), scan(148), scan(165)},
    {"Home", scan(71), scan(71), scan(119), scan(151)},
    {"ArrowUp", scan(72), scan(72), scan(141), scan(152)},
    {"PageUp", scan(73), scan(73), scan(132), scan(153)},
    {"ArrowLeft", scan(75), scan(75), scan(115), scan(155)},
    {"ArrowRight", scan(77), scan(77), scan(116), scan(157)},
    {"End", scan(79), scan(79), scan(117), scan(159)},
    {"ArrowDown", scan(80), scan(80), scan(145), scan(160)},
    {"PageDown", scan(81), scan(81), scan(118), scan(161)},
    {"Insert", scan(82), scan(82), scan(146), scan(162)},
    {"Delete", scan(83), scan(83), scan(147), scan(163)},
    {"F1", scan(59), scan(84), scan(94), scan(104)},
    {"F2", scan(60), scan(85), scan(95), scan(105)},
    {"F3", scan(61), scan(86), scan(96), scan(106)},
    {"F4", scan(62), scan(87), scan(97), scan(107)},
    {"F5", scan(63), scan(88), scan(98), scan(108)},
    {"F6", scan(64), scan(89), scan(99), scan(109)},
    {"F7", scan(65), scan(90), scan(100), scan(110)},
    {"F8", scan(66), scan(91), scan(101), scan(111)},
    {"F9", scan(67), scan(92), scan(102), scan(112)},
    {"F10", scan(68), scan(93), scan(103), scan(113)},
    {"F11", scan(133), scan(135), scan(137), scan(139)},
    {"F12", scan(134), scan(136), scan(138), scan(140)},
    // A browser's older names for the same keys.
    {"Esc", chr(27), chr(27), chr(27), scan(1)},
    {"Del", scan(83), scan(83), scan(147), scan(163)},
}};

// PC scan codes of Alt with the first key of each letter row, and with the digits.
constexpr unsigned char kAltQ = 16;
constexpr unsigned char kAltA = 30;
constexpr unsigned char kAltZ = 44;
constexpr unsigned char kAlt1 = 120;
constexpr unsigned char kAlt0 = 129;
constexpr unsigned char kAltMinus = 130;
constexpr unsigned char kAltEquals = 131;

std::string text_of(Form form) {
    switch (form.kind) {
    case Form::kChar: return key::plain(static_cast<char>(form.value));
    case Form::kScan: return key::extended(form.value);
    default: return {};
    }
}

// The code point when `text` is exactly one well-formed UTF-8 character.
std::optional<char32_t> single_code_point(std::string_view text) {
    if (text.empty()) return std::nullopt;
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    char32_t code = 0;
    if (lead < 0x80) {
        length = 1;
        code = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1FU;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0FU;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07U;
    } else {
        return std::nullopt;
    }
    if (text.size() != length) return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte & 0xC0U) != 0x80) return std::nullopt;
        code = (code << 6) | (byte & 0x3FU);
    }
    constexpr std::array<char32_t, 5> kSmallest{0, 0, 0x80, 0x800, 0x10000};
    if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return std::nullopt;
    return code;
}

// The letter or digit of the physical key, as on a US keyboard.
std::optional<char> code_character(std::string_view code) {
    if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
        return static_cast<char>(code[3] - 'A' + 'a');
    if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9')
        return code[5];
    if (code == "Minus") return '-';
    if (code == "Equal") return '=';
    return std::nullopt;
}

std::string alt_text(std::string_view code) {
    const auto c = code_character(code);
    if (!c) return {};
    if (*c >= '1' && *c <= '9')
        return key::extended(static_cast<unsigned char>(kAlt1 + (*c - '1')));
    if (*c == '0') return key::extended(kAlt0);
    if (*c == '-') return key::extended(kAltMinus);
    if (*c == '=') return key::extended(kAltEquals);
    constexpr std::array<std::pair<std::string_view, unsigned char>, 3> kRows{{
        {"qwertyuiop", kAltQ},
        {"asdfghjkl", kAltA},
        {"zxcvbnm", kAltZ},
    }};
    for (const auto& [row, first] : kRows) {
        const auto at = row.find(*c);
        if (at != std::string_view::npos)
            return key::extended(static_cast<unsigned char>(first + at));
    }
    return {};
}

// Ctrl with a letter is the letter's control character; the layout's letter
// counts, and the physical key's where the layout has no Latin letters.
std::string ctrl_text(const BrowserKey& event, std::optional<char32_t> character) {
    if (character && *character == U' ') return key::plain(key::kSpace);
    char letter = 0;
    if (character && *character < 0x80) {
        const auto c = static_cast<char>(*character);
        if (c >= 'a' && c <= 'z') letter = c;
        if (c >= 'A' && c <= 'Z') letter = static_cast<char>(c - 'A' + 'a');
        switch (c) {
        case '[': return key::plain(27);
        case '\\': return key::plain(28);
        case ']': return key::plain(29);
        default: break;
        }
    }
    if (letter == 0) {
        const auto physical = code_character(event.code);
        if (physical && *physical >= 'a' && *physical <= 'z') letter = *physical;
    }
    if (letter == 0) return {};
    return key::plain(static_cast<char>(letter - 'a' + 1));
}

}  // namespace

std::string key_text(const BrowserKey& event) {
    for (const NamedKey& named : kNamedKeys) {
        if (named.name != event.key) continue;
        if (event.meta) return {};
        if (event.alt) return text_of(named.alt);
        if (event.ctrl) return text_of(named.ctrl);
        if (event.shift) return text_of(named.shift);
        return text_of(named.plain);
    }
    // The Command key's combinations belong to the browser and the system.
    if (event.meta) return {};
    const auto character = single_code_point(event.key);
    // Ctrl with Alt is AltGr on some systems: the character it typed counts.
    if (event.ctrl && event.alt) {
        if (!character || *character < 0x20) return {};
    } else if (event.alt) {
        return alt_text(event.code);
    } else if (event.ctrl) {
        return ctrl_text(event, character);
    }
    if (!character || *character < 0x20 || *character == 0x7F) return {};
    if (*character < 0x80) return key::plain(static_cast<char>(*character));
    // The code page's low characters share their codes with control keys: a
    // typed "←" must not read as Escape, nor "♪" as Enter.
    const auto ch = unicode_to_cp437(*character);
    if (ch && *ch >= 0x80) return key::plain(static_cast<char>(*ch));
    return {};
}

bool leave_to_browser(const BrowserKey& event) {
    if (event.ctrl || event.alt || event.meta) return true;
    if (event.key.size() >= 2 && event.key[0] == 'F' && event.key[1] >= '1' && event.key[1] <= '9')
        return true;
    return key_text(event).empty();
}

}  // namespace qolt
