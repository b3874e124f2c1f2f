// A browser's key event to the game's key text. The browser names its keys,
// so nothing is encoded to escape sequences and decoded again; this is the
// PC keyboard's table read off those names.
#pragma once

#include <string>
#include <string_view>

namespace qolt {

// What a keydown event reports: KeyboardEvent.key, .code and the modifiers.
struct BrowserKey {
    std::string_view key;   // "a", "A", " ", "Enter", "ArrowUp", "F5", "Shift", "Dead"...
    std::string_view code;  // the physical key: "KeyA", "Digit1", "Numpad5"...
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool meta = false;
};

// One character, or character 0 and the PC scan code; empty for a key the
// game has no text for (a modifier alone, a dead key, a character outside
// code page 437...).
std::string key_text(const BrowserKey& event);

// Whether the browser keeps its own action for the key: its shortcuts with
// Ctrl, Alt or Meta, and the function keys. Every other key the game has a
// text for is the game's alone, so that Space and the arrows do not scroll.
bool leave_to_browser(const BrowserKey& event);

}  // namespace qolt
