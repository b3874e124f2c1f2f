#include "platform/windows/windows_keys.h"

#include <array>
#include <cstddef>
#include <optional>

#include "text/cp437.h"
#include "text/keys.h"

namespace qolt {
namespace {

// PC scan codes of Alt with 1 to 9 and with 0.
constexpr unsigned char kAlt1 = 120;
constexpr unsigned char kAlt0 = 129;
// Make codes of the letter keys A to Z where a US layout has them, for an event
// that comes without a scan code.
constexpr std::array<unsigned char, 26> kQwertyScanCodes{30, 48, 46, 32, 18, 33, 34, 35, 23,
                                                         36, 37, 38, 50, 49, 24, 25, 16, 19,
                                                         31, 20, 22, 47, 17, 45, 21, 44};

// The PC scan code of a key without a character, by its virtual key: the scan code
// itself differs between the grey keys and the keypad's, and synthesised input
// often has none.
std::optional<unsigned char> extended_scan_code(std::uint16_t virtual_key) {
    if (virtual_key >= win::kVkF1 && virtual_key <= win::kVkF10)
        return static_cast<unsigned char>(key::kF1 + (virtual_key - win::kVkF1));
    switch (virtual_key) {
    case win::kVkF11: return key::kF11;
    case win::kVkF12: return key::kF12;
    case win::kVkHome: return key::kHome;
    case win::kVkUp: return key::kUp;
    case win::kVkPrior: return key::kPageUp;
    case win::kVkLeft: return key::kLeft;
    case win::kVkRight: return key::kRight;
    case win::kVkEnd: return key::kEnd;
    case win::kVkDown: return key::kDown;
    case win::kVkNext: return key::kPageDown;
    case win::kVkInsert: return key::kInsert;
    case win::kVkDelete: return key::kDelete;
    default: return std::nullopt;
    }
}

// Alt with a letter or a digit of the main block. Letters go by the key's place
// (its scan code), as on a PC, whatever the layout prints on it.
std::optional<unsigned char> alt_code(const ConsoleKeyEvent& event) {
    const std::uint16_t vk = event.virtual_key;
    if (vk >= '1' && vk <= '9') return static_cast<unsigned char>(kAlt1 + (vk - '1'));
    if (vk == '0') return kAlt0;
    if (vk < 'A' || vk > 'Z') return std::nullopt;
    if (event.scan_code > 0 && event.scan_code < 0x80)
        return static_cast<unsigned char>(event.scan_code);
    return kQwertyScanCodes[static_cast<std::size_t>(vk - 'A')];
}

// A character as the game's keyboard gives it; nothing for one the code page lacks.
std::optional<std::string> character_text(char16_t character) {
    if (character == 0) return std::nullopt;
    if (character < 0x80) return key::plain(static_cast<char>(character));
    // The code page's low characters share their codes with control keys: a typed
    // "←" must not read as Escape. Surrogates have no character of their own.
    const auto ch = unicode_to_cp437(character);
    if (!ch || *ch < 0x80) return std::nullopt;
    return key::plain(static_cast<char>(*ch));
}

std::optional<std::string> key_text(const ConsoleKeyEvent& event) {
    const std::uint16_t vk = event.virtual_key;
    if (vk == win::kVkEscape) return key::plain(key::kEscape);
    const bool alt = (event.control_state & (win::kLeftAlt | win::kRightAlt)) != 0;
    const bool ctrl = (event.control_state & (win::kLeftCtrl | win::kRightCtrl)) != 0;
    // Ctrl with Alt is how Windows reports AltGr: its character is the key.
    if (alt && !ctrl) {
        if (const auto code = alt_code(event)) return key::extended(*code);
    }
    // The keypad with Num Lock on gives the digits' virtual keys, not these.
    if (const auto scan_code = extended_scan_code(vk)) return key::extended(*scan_code);
    // Alt with other keys means nothing to the game, as in a terminal.
    if (alt && !ctrl) return std::nullopt;
    return character_text(event.character);
}

}  // namespace

void append_key_texts(const ConsoleKeyEvent& event, std::deque<std::string>& keys) {
    if (!event.key_down) {
        // A character typed as Alt and keypad digits arrives as Alt is let go.
        if (event.virtual_key == win::kVkMenu) {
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
