// What a player does on a PC keyboard, and the key text the game must get for
// it in every edition. Each edition's key test turns a press into the events
// its platform reports (terminal bytes, console records, browser events) and
// runs its own mapping over the whole table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "text/keys.h"
#include "text/pc_keyboard.h"

namespace qolt::testing_keys {

struct Press {
    enum Kind : std::uint8_t {
        TYPED,  // a character typed (any layout, any way of typing it)
        NAMED,  // a key without a character of its own, alone or with `modifier`
        ALT,    // Alt with a key of the main block, Shift too if `shift`
    };
    Kind kind;
    // TYPED: the character. ALT: what the key prints unshifted on a US keyboard.
    char32_t character = 0;
    // NAMED: "Enter", "Escape", "Backspace", "Tab", "Up", "Down", "Left", "Right",
    // "Home", "End", "PageUp", "PageDown", "Insert", "Delete", "F1" to "F12".
    const char* name = "";
    // ALT: the key's make code, its place on the keyboard.
    std::uint8_t make_code = 0;
    bool shift = false;
    // NAMED: the one modifier held with it.
    Modifier modifier = Modifier::NONE;
};

inline Press typed(char32_t c) { return {Press::TYPED, c}; }
inline Press named(const char* name, Modifier modifier = Modifier::NONE) {
    return {Press::NAMED, 0, name, 0, false, modifier};
}
inline Press shift(const char* name) { return named(name, Modifier::SHIFT); }
inline Press ctrl(const char* name) { return named(name, Modifier::CTRL); }
inline Press alt_named(const char* name) { return named(name, Modifier::ALT); }
inline Press alt(char us, std::uint8_t make_code, bool shift = false) {
    return {Press::ALT, static_cast<unsigned char>(us), "", make_code, shift};
}

struct KeyboardCase {
    const char* what;
    Press press;
    std::string text;  // empty: the game gets no key at all
};

inline std::string ext(unsigned char scan_code) { return key::extended(scan_code); }
inline std::string ch(unsigned char c) { return key::plain(static_cast<char>(c)); }

// A character as the platforms spell it.
inline std::string utf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}
inline std::u16string utf16(char32_t c) {
    if (c < 0x10000) return std::u16string(1, static_cast<char16_t>(c));
    const char32_t v = c - 0x10000;
    return {static_cast<char16_t>(0xD800 + (v >> 10)), static_cast<char16_t>(0xDC00 + (v & 0x3FF))};
}

inline const std::vector<KeyboardCase>& pc_keyboard_cases() {
    static const std::vector<KeyboardCase> CASES{
        // The game's own keys.
        {"w", typed(U'w'), "w"},
        {"shifted W", typed(U'W'), "W"},
        {"digit 4", typed(U'4'), "4"},
        {"Space", typed(U' '), " "},
        {"Enter", named("Enter"), ch(13)},
        {"Escape", named("Escape"), ch(27)},
        // What number entry edits with.
        {"Backspace", named("Backspace"), ch(8)},
        {"Left", named("Left"), ext(75)},
        {"Right", named("Right"), ext(77)},
        {"Home", named("Home"), ext(71)},
        {"End", named("End"), ext(79)},
        {"Insert", named("Insert"), ext(82)},
        {"Delete", named("Delete"), ext(83)},
        {"minus sign", typed(U'-'), "-"},
        {"decimal point", typed(U'.'), "."},
        // Keys that never act in play, each with its PC code.
        {"Up", named("Up"), ext(72)},
        {"Down", named("Down"), ext(80)},
        {"PageUp", named("PageUp"), ext(73)},
        {"PageDown", named("PageDown"), ext(81)},
        {"Tab", named("Tab"), ch(9)},
        {"F1", named("F1"), ext(59)},
        {"F4", named("F4"), ext(62)},
        {"F5", named("F5"), ext(63)},
        {"F10", named("F10"), ext(68)},
        {"F11", named("F11"), ext(133)},
        {"F12", named("F12"), ext(134)},

        // The named keys with a modifier: what a PC keyboard gives, whatever the edition.
        {"Ctrl+Left", ctrl("Left"), ext(115)},
        {"Ctrl+Right", ctrl("Right"), ext(116)},
        {"Ctrl+Home", ctrl("Home"), ext(119)},
        {"Ctrl+End", ctrl("End"), ext(117)},
        {"Ctrl+Up", ctrl("Up"), ext(141)},
        {"Ctrl+Down", ctrl("Down"), ext(145)},
        {"Ctrl+PageUp", ctrl("PageUp"), ext(132)},
        {"Ctrl+PageDown", ctrl("PageDown"), ext(118)},
        {"Ctrl+Insert", ctrl("Insert"), ext(146)},
        {"Ctrl+Delete", ctrl("Delete"), ext(147)},
        {"Shift+Left is Left", shift("Left"), ext(75)},
        {"Shift+Home is Home", shift("Home"), ext(71)},
        {"Shift+End is End", shift("End"), ext(79)},
        {"Shift+Delete is Delete", shift("Delete"), ext(83)},
        {"Alt+Left", alt_named("Left"), ext(155)},
        {"Alt+Home", alt_named("Home"), ext(151)},
        {"Alt+PageDown", alt_named("PageDown"), ext(161)},
        {"Alt+Delete", alt_named("Delete"), ext(163)},
        {"Shift+F1", shift("F1"), ext(84)},
        {"Ctrl+F1", ctrl("F1"), ext(94)},
        {"Alt+F1", alt_named("F1"), ext(104)},
        {"Shift+F5", shift("F5"), ext(88)},
        {"Ctrl+F10", ctrl("F10"), ext(103)},
        {"Shift+F12", shift("F12"), ext(136)},
        {"Ctrl+F12", ctrl("F12"), ext(138)},
        {"Alt+F12", alt_named("F12"), ext(140)},
        {"Shift+Tab", shift("Tab"), ext(15)},
        {"Shift+Enter is Enter", shift("Enter"), ch(13)},
        {"Alt+Enter", alt_named("Enter"), ext(28)},
        {"Alt+Backspace", alt_named("Backspace"), ext(14)},

        // Alt with a key of the main block: the PC's code for the key's place.
        {"Alt+Q", alt('q', 16), ext(16)},
        {"Alt+P", alt('p', 25), ext(25)},
        {"Alt+A", alt('a', 30), ext(30)},
        {"Alt+L", alt('l', 38), ext(38)},
        {"Alt+Z", alt('z', 44), ext(44)},
        {"Alt+M", alt('m', 50), ext(50)},
        {"Alt+Shift+M", alt('m', 50, true), ext(50)},
        {"Alt+W", alt('w', 17), ext(17)},
        {"Alt+1", alt('1', 2), ext(120)},
        {"Alt+9", alt('9', 10), ext(128)},
        {"Alt+0", alt('0', 11), ext(129)},
        {"Alt+minus", alt('-', 12), ext(130)},
        {"Alt+equals", alt('=', 13), ext(131)},
        {"Alt+[", alt('[', 26), ext(26)},
        {"Alt+]", alt(']', 27), ext(27)},
        {"Alt+semicolon", alt(';', 39), ext(39)},
        {"Alt+quote", alt('\'', 40), ext(40)},
        {"Alt+backquote", alt('`', 41), ext(41)},
        {"Alt+backslash", alt('\\', 43), ext(43)},
        {"Alt+comma", alt(',', 51), ext(51)},
        {"Alt+period", alt('.', 52), ext(52)},
        {"Alt+slash", alt('/', 53), ext(53)},

        // Characters beyond ASCII: code page 437's upper half is a key...
        {"e-acute", typed(U'\u00e9'), ch(130)},
        {"C-cedilla", typed(U'\u00c7'), ch(128)},
        {"u-umlaut", typed(U'\u00fc'), ch(129)},
        {"full block", typed(U'\u2588'), ch(219)},
        {"no-break space", typed(U'\u00a0'), ch(255)},
        // ...its lower half shares its codes with control keys, and is none.
        {"left arrow glyph is not Escape", typed(U'\u2190'), ""},
        {"note glyph is not Enter", typed(U'\u266a'), ""},
        {"white circle is not Tab", typed(U'\u25cb'), ""},
        {"inverse circle is not a line feed", typed(U'\u25d9'), ""},
        {"smiling face is not Ctrl+A", typed(U'\u263a'), ""},
        {"house is not Backspace", typed(U'\u2302'), ""},
        // ...and a character the code page lacks is none either.
        {"euro sign", typed(U'\u20ac'), ""},
        {"CJK character", typed(U'\u4e2d'), ""},
        {"emoji", typed(U'\U0001f600'), ""},
    };
    return CASES;
}

// An edition's own cases, then the shared table with each press turned into
// the edition's input by `input_of`; a case is {what, input, key texts}.
template <typename Case, typename InputOf>
std::vector<Case> with_shared_cases(std::vector<Case> cases, InputOf input_of) {
    for (const auto& shared : pc_keyboard_cases()) {
        std::vector<std::string> texts;
        if (!shared.text.empty()) texts.push_back(shared.text);
        cases.push_back({shared.what, input_of(shared.press), texts});
    }
    return cases;
}

}  // namespace qolt::testing_keys
