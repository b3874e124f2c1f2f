#include "platform/web/browser_keys.h"

#include <array>
#include <optional>

#include "text/keys.h"
#include "text/pc_keyboard.h"

namespace qolt {
namespace {

// A browser's names for the keys without a character of their own, with the
// text each gives alone; the PC keyboard has the texts with a modifier.
struct NamedKey {
    std::string_view name;
    char character;           // 0 for a key that has
    unsigned char scan_code;  // a scan code instead
    std::string text() const {
        return character != 0 ? key::plain(character) : key::extended(scan_code);
    }
};
constexpr std::array<NamedKey, 28> NAMED_KEYS{{
    {"Enter", key::ENTER, 0},
    {"Escape", key::ESCAPE, 0},
    {"Backspace", key::BACKSPACE, 0},
    {"Tab", '\t', 0},
    {"Home", 0, key::HOME},
    {"ArrowUp", 0, key::UP},
    {"PageUp", 0, key::PAGE_UP},
    {"ArrowLeft", 0, key::LEFT},
    {"ArrowRight", 0, key::RIGHT},
    {"End", 0, key::END},
    {"ArrowDown", 0, key::DOWN},
    {"PageDown", 0, key::PAGE_DOWN},
    {"Insert", 0, key::INSERT},
    {"Delete", 0, key::DELETE_KEY},
    {"F1", 0, key::F1},
    {"F2", 0, key::F1 + 1},
    {"F3", 0, key::F1 + 2},
    {"F4", 0, key::F1 + 3},
    {"F5", 0, key::F1 + 4},
    {"F6", 0, key::F1 + 5},
    {"F7", 0, key::F1 + 6},
    {"F8", 0, key::F1 + 7},
    {"F9", 0, key::F1 + 8},
    {"F10", 0, key::F1 + 9},
    {"F11", 0, key::F11},
    {"F12", 0, key::F12},
    // Older names for the same keys.
    {"Esc", key::ESCAPE, 0},
    {"Del", 0, key::DELETE_KEY},
}};

Modifier modifier_of(const BrowserKey& event) {
    if (event.alt) return Modifier::ALT;
    if (event.ctrl) return Modifier::CTRL;
    if (event.shift) return Modifier::SHIFT;
    return Modifier::NONE;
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
    constexpr std::array<char32_t, 5> SMALLEST{0, 0, 0x80, 0x800, 0x10000};
    if (code < SMALLEST[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return std::nullopt;
    return code;
}

// The character of the physical key of the main block, as on a US keyboard.
std::optional<char> code_character(std::string_view code) {
    if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
        return static_cast<char>(code[3] - 'A' + 'a');
    if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9')
        return code[5];
    constexpr std::array<std::pair<std::string_view, char>, 11> PUNCTUATION{{
        {"Minus", '-'},
        {"Equal", '='},
        {"BracketLeft", '['},
        {"BracketRight", ']'},
        {"Semicolon", ';'},
        {"Quote", '\''},
        {"Backquote", '`'},
        {"Backslash", '\\'},
        {"Comma", ','},
        {"Period", '.'},
        {"Slash", '/'},
    }};
    for (const auto& [name, c] : PUNCTUATION) {
        if (code == name) return c;
    }
    return std::nullopt;
}

std::string alt_text(std::string_view code) {
    const auto c = code_character(code);
    if (!c) return {};
    if (const auto alt_code = alt_code_of(*c)) return key::extended(*alt_code);
    return {};
}

// Ctrl with a letter is the letter's control character; the layout's letter
// counts, and the physical key's where the layout has no Latin letters.
std::string ctrl_text(const BrowserKey& event, std::optional<char32_t> character) {
    if (character && *character == U' ') return key::plain(key::SPACE);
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
    for (const NamedKey& named : NAMED_KEYS) {
        if (named.name != event.key) continue;
        if (event.meta) return {};
        return named_key_text(named.text(), modifier_of(event));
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
    // A control character is no name of a key; the named keys are above.
    if (!character || *character < 0x20 || *character == 0x7F) return {};
    return typed_key_text(*character);
}

bool leave_to_browser(const BrowserKey& event) {
    if (event.ctrl || event.alt || event.meta) return true;
    if (event.key.size() >= 2 && event.key[0] == 'F' && event.key[1] >= '1' && event.key[1] <= '9')
        return true;
    return key_text(event).empty();
}

}  // namespace qolt
