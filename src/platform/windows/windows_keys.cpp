#include "platform/windows/windows_keys.h"

#include <optional>

#include "text/keys.h"
#include "text/pc_keyboard.h"

namespace qolt {
namespace {

// The PC scan code of a key without a character, by its virtual key: the scan code
// itself differs between the grey keys and the keypad's, and synthesised input
// often has none.
std::optional<unsigned char> extended_scan_code(std::uint16_t virtual_key) {
    if (virtual_key >= win::VKEY_F1 && virtual_key <= win::VKEY_F10)
        return static_cast<unsigned char>(key::F1 + (virtual_key - win::VKEY_F1));
    switch (virtual_key) {
    case win::VKEY_F11: return key::F11;
    case win::VKEY_F12: return key::F12;
    case win::VKEY_HOME: return key::HOME;
    case win::VKEY_UP: return key::UP;
    case win::VKEY_PRIOR: return key::PAGE_UP;
    case win::VKEY_LEFT: return key::LEFT;
    case win::VKEY_RIGHT: return key::RIGHT;
    case win::VKEY_END: return key::END;
    case win::VKEY_DOWN: return key::DOWN;
    case win::VKEY_NEXT: return key::PAGE_DOWN;
    case win::VKEY_INSERT: return key::INSERT;
    case win::VKEY_DELETE: return key::DELETE_KEY;
    default: return std::nullopt;
    }
}

// The character that a main-block key's virtual key stands for on a US keyboard.
std::optional<char> us_character(std::uint16_t virtual_key) {
    if ((virtual_key >= '0' && virtual_key <= '9') || (virtual_key >= 'A' && virtual_key <= 'Z'))
        return static_cast<char>(virtual_key);
    switch (virtual_key) {
    case win::VK_SEMICOLON: return ';';
    case win::VK_EQUALS: return '=';
    case win::VK_COMMA: return ',';
    case win::VK_MINUS: return '-';
    case win::VK_PERIOD: return '.';
    case win::VK_SLASH: return '/';
    case win::VK_BACKQUOTE: return '`';
    case win::VK_OPEN_BRACKET: return '[';
    case win::VK_BACKSLASH: return '\\';
    case win::VK_CLOSE_BRACKET: return ']';
    case win::VK_QUOTE: return '\'';
    default: return std::nullopt;
    }
}

// Alt with a key of the main block goes by the key's place (its scan code), as
// on a PC, whatever the layout prints on it; synthesised input often has no
// scan code, and then the virtual key tells the place on a US keyboard.
std::optional<unsigned char> alt_code(const ConsoleKeyEvent& event) {
    const auto us = us_character(event.virtual_key);
    if (!us) return std::nullopt;
    if (event.scan_code > 0 && event.scan_code < 0x80) {
        if (const auto code = alt_code_at(static_cast<std::uint8_t>(event.scan_code))) return code;
    }
    return alt_code_of(*us);
}

// A character as the game's keyboard gives it; nothing for one the code page
// lacks, nor for half of a surrogate pair.
std::optional<std::string> character_text(char16_t character) {
    auto text = typed_key_text(character);
    if (text.empty()) return std::nullopt;
    return text;
}

// The one modifier a PC keyboard reports with a key without a character.
Modifier modifier_of(bool alt, bool ctrl, bool shift) {
    if (alt) return Modifier::ALT;
    if (ctrl) return Modifier::CTRL;
    if (shift) return Modifier::SHIFT;
    return Modifier::NONE;
}

// Enter, Backspace and Tab: keys with a character of their own, which a modifier changes.
std::optional<std::string> named_character_key(std::uint16_t virtual_key) {
    switch (virtual_key) {
    case win::VKEY_RETURN: return key::plain(key::ENTER);
    case win::VKEY_BACK: return key::plain(key::BACKSPACE);
    case win::VKEY_TAB: return key::plain('\t');
    default: return std::nullopt;
    }
}

std::optional<std::string> key_text(const ConsoleKeyEvent& event) {
    const std::uint16_t vk = event.virtual_key;
    // Alt+Escape and Ctrl+Escape belong to Windows: any Escape that reaches us is Escape.
    if (vk == win::VKEY_ESCAPE) return key::plain(key::ESCAPE);
    const bool alt = (event.control_state & (win::LEFT_ALT | win::RIGHT_ALT)) != 0;
    const bool ctrl = (event.control_state & (win::LEFT_CTRL | win::RIGHT_CTRL)) != 0;
    const bool shift = (event.control_state & win::SHIFT) != 0;
    // Ctrl with Alt is how Windows reports AltGr: its character is the key.
    if (alt && !ctrl) {
        if (const auto code = alt_code(event)) return key::extended(*code);
    }
    // The keypad with Num Lock on gives the digits' virtual keys, not these.
    std::optional<std::string> named = named_character_key(vk);
    if (const auto scan_code = extended_scan_code(vk)) named = key::extended(*scan_code);
    if (named) {
        std::string text = named_key_text(*named, modifier_of(alt, ctrl, shift));
        if (text.empty()) return std::nullopt;
        return text;
    }
    // Alt with other keys means nothing to the game, as in a terminal.
    if (alt && !ctrl) return std::nullopt;
    return character_text(event.character);
}

}  // namespace

void append_key_texts(const ConsoleKeyEvent& event, std::deque<std::string>& keys) {
    if (!event.key_down) {
        // A character typed as Alt and keypad digits arrives as Alt is let go.
        if (event.virtual_key == win::VKEY_MENU) {
            if (const auto text = character_text(event.character)) keys.push_back(*text);
        }
        return;
    }
    const auto text = key_text(event);
    if (!text) return;
    // Some consoles report 0 for a key that was pressed once.
    const int times = event.repeat_count == 0 ? 1 : event.repeat_count;
    for (int i = 0; i < times; ++i) keys.push_back(*text);
}

}  // namespace qolt
