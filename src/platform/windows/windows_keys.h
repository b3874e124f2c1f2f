// Windows console key events to key texts. Pure, so that it builds and is tested
// on every platform; the backend copies each KEY_EVENT_RECORD into a ConsoleKeyEvent.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

namespace qolt {

// The fields of a KEY_EVENT_RECORD, with the values that Windows gives them.
struct ConsoleKeyEvent {
    bool key_down = true;
    std::uint16_t repeat_count = 1;
    std::uint16_t virtual_key = 0;
    std::uint16_t scan_code = 0;
    char16_t character = 0;  // UTF-16; 0 for a key without a character
    std::uint32_t control_state = 0;
};

// dwControlKeyState bits and virtual-key codes, as <windows.h> defines them.
namespace win {
inline constexpr std::uint32_t RIGHT_ALT = 0x0001;
inline constexpr std::uint32_t LEFT_ALT = 0x0002;
inline constexpr std::uint32_t RIGHT_CTRL = 0x0004;
inline constexpr std::uint32_t LEFT_CTRL = 0x0008;
inline constexpr std::uint32_t SHIFT = 0x0010;
inline constexpr std::uint32_t NUM_LOCK = 0x0020;
inline constexpr std::uint32_t ENHANCED = 0x0100;

inline constexpr std::uint16_t VKEY_BACK = 0x08;
inline constexpr std::uint16_t VKEY_TAB = 0x09;
inline constexpr std::uint16_t VKEY_RETURN = 0x0D;
inline constexpr std::uint16_t VKEY_SHIFT = 0x10;
inline constexpr std::uint16_t VKEY_CONTROL = 0x11;
inline constexpr std::uint16_t VKEY_MENU = 0x12;  // Alt
inline constexpr std::uint16_t VKEY_CAPITAL = 0x14;
inline constexpr std::uint16_t VKEY_ESCAPE = 0x1B;
inline constexpr std::uint16_t VKEY_SPACE = 0x20;
inline constexpr std::uint16_t VKEY_PRIOR = 0x21;
inline constexpr std::uint16_t VKEY_NEXT = 0x22;
inline constexpr std::uint16_t VKEY_END = 0x23;
inline constexpr std::uint16_t VKEY_HOME = 0x24;
inline constexpr std::uint16_t VKEY_LEFT = 0x25;
inline constexpr std::uint16_t VKEY_UP = 0x26;
inline constexpr std::uint16_t VKEY_RIGHT = 0x27;
inline constexpr std::uint16_t VKEY_DOWN = 0x28;
inline constexpr std::uint16_t VKEY_INSERT = 0x2D;
inline constexpr std::uint16_t VKEY_DELETE = 0x2E;
inline constexpr std::uint16_t VKEY_LWIN = 0x5B;
inline constexpr std::uint16_t VKEY_NUMPAD0 = 0x60;
inline constexpr std::uint16_t VKEY_F1 = 0x70;
inline constexpr std::uint16_t VKEY_F10 = 0x79;
inline constexpr std::uint16_t VKEY_F11 = 0x7A;
inline constexpr std::uint16_t VKEY_F12 = 0x7B;
// The punctuation keys of the main block (Windows' VK_OEM_1 to VK_OEM_7 and the
// like), named after what a US keyboard prints on them.
inline constexpr std::uint16_t VK_SEMICOLON = 0xBA;
inline constexpr std::uint16_t VK_EQUALS = 0xBB;
inline constexpr std::uint16_t VK_COMMA = 0xBC;
inline constexpr std::uint16_t VK_MINUS = 0xBD;
inline constexpr std::uint16_t VK_PERIOD = 0xBE;
inline constexpr std::uint16_t VK_SLASH = 0xBF;
inline constexpr std::uint16_t VK_BACKQUOTE = 0xC0;
inline constexpr std::uint16_t VK_OPEN_BRACKET = 0xDB;
inline constexpr std::uint16_t VK_BACKSLASH = 0xDC;
inline constexpr std::uint16_t VK_CLOSE_BRACKET = 0xDD;
inline constexpr std::uint16_t VK_QUOTE = 0xDE;
}  // namespace win

// Appends the key texts that `event` gives, as the game's keyboard has them: a
// character as itself (code page 437), a key without one as 0 and its PC scan code
// (F11 and F12 as 133 and 134) with the modifier held as the PC keyboard gives it (Ctrl+Left
// as 115), Alt with a key of the main block as the PC's Alt code.
// Releases, modifier keys alone and keys that a PC keyboard has no code for give
// nothing; a held key gives its text once per repeat.
void append_key_texts(const ConsoleKeyEvent& event, std::deque<std::string>& keys);

}  // namespace qolt
