#include "platform/web/browser_keys.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/console.h"
#include "testing/pc_keyboard_cases.h"

namespace qolt {
namespace {

std::string ext(unsigned char scan_code) { return key::extended(scan_code); }
std::string ch(unsigned char c) { return key::plain(static_cast<char>(c)); }

enum Mods : unsigned { NONE = 0, SHIFT = 1, CTRL = 2, ALT = 4, META = 8 };

struct Case {
    const char* key;
    const char* code;
    unsigned mods;
    std::string text;    // what the game gets
    bool browser_keeps;  // whether the browser's own action stays
};

BrowserKey event_of(const Case& c) {
    return {c.key,
            c.code,
            (c.mods & SHIFT) != 0,
            (c.mods & CTRL) != 0,
            (c.mods & ALT) != 0,
            (c.mods & META) != 0};
}

TEST(BrowserKeys, Table) {
    const std::vector<Case> cases{
        // The game's own keys: characters, with the page's default action stopped.
        {"w", "KeyW", NONE, "w", false},
        {"W", "KeyW", SHIFT, "W", false},
        {" ", "Space", NONE, ch(key::SPACE), false},
        {"Enter", "Enter", NONE, ch(key::ENTER), false},
        {"Enter", "NumpadEnter", NONE, ch(key::ENTER), false},
        {"Escape", "Escape", NONE, ch(key::ESCAPE), false},
        {"Backspace", "Backspace", NONE, ch(key::BACKSPACE), false},
        {"1", "Digit1", NONE, "1", false},
        {"7", "Numpad7", NONE, "7", false},
        {".", "NumpadDecimal", NONE, ".", false},
        {"Tab", "Tab", NONE, ch('\t'), false},
        {"Tab", "Tab", SHIFT, ext(15), false},
        // A character of the code page's upper half is its code there.
        {"\xc3\xa9", "KeyE", NONE, ch(0x82), false},
        {"\xe2\x96\x88", "KeyQ", NONE, ch(219), false},

        // Keys without a character: 0 and the scan code, in all four forms.
        {"ArrowUp", "ArrowUp", NONE, ext(key::UP), false},
        {"ArrowDown", "ArrowDown", SHIFT, ext(key::DOWN), false},
        {"ArrowLeft", "ArrowLeft", CTRL, ext(115), true},
        {"ArrowRight", "ArrowRight", ALT, ext(157), true},
        {"Home", "Home", NONE, ext(key::HOME), false},
        {"Home", "Numpad7", NONE, ext(key::HOME), false},
        {"End", "End", CTRL, ext(117), true},
        {"PageUp", "PageUp", NONE, ext(key::PAGE_UP), false},
        {"PageDown", "PageDown", ALT, ext(161), true},
        {"Insert", "Insert", NONE, ext(key::INSERT), false},
        {"Delete", "Delete", NONE, ext(key::DELETE_KEY), false},
        {"Delete", "Delete", CTRL, ext(147), true},
        {"Del", "NumpadDecimal", NONE, ext(key::DELETE_KEY), false},
        {"F1", "F1", NONE, ext(key::F1), true},
        {"F10", "F10", SHIFT, ext(93), true},
        {"F11", "F11", NONE, ext(key::F11), true},
        {"F12", "F12", CTRL, ext(138), true},
        {"F5", "F5", NONE, ext(63), true},
        {"F4", "F4", ALT, ext(107), true},

        // Ctrl: control characters; the browser keeps its shortcuts.
        {"c", "KeyC", CTRL, ch(key::CTRL_C), true},
        {"C", "KeyC", CTRL | SHIFT, ch(key::CTRL_C), true},
        {"r", "KeyR", CTRL, ch(18), true},
        {"w", "KeyW", CTRL, ch(23), true},
        {"t", "KeyT", CTRL, ch(20), true},
        {"\xd1\x81", "KeyC", CTRL, ch(key::CTRL_C), true},  // a Cyrillic layout
        {"[", "BracketLeft", CTRL, ch(key::ESCAPE), true},
        {"Enter", "Enter", CTRL, ch('\n'), true},
        {"Backspace", "Backspace", CTRL, ch(127), true},
        {"1", "Digit1", CTRL, "", true},

        // Alt: the scan code of the physical key, whatever the layout types.
        {"q", "KeyQ", ALT, ext(16), true},
        {"a", "KeyQ", ALT, ext(16), true},  // AZERTY: the key where a US Q is
        {"m", "KeyM", ALT, ext(50), true},
        {"\xc3\xa5", "KeyA", ALT, ext(30), true},  // a Mac's Option+A
        {"1", "Digit1", ALT, ext(120), true},
        {"0", "Digit0", ALT, ext(129), true},
        {"<", "IntlBackslash", ALT, "", true},  // no PC code for the key beside left Shift
        {"{", "BracketLeft", ALT | SHIFT, ext(26), true},
        {"Escape", "Escape", ALT, ext(1), true},
        {"Enter", "Enter", ALT, ext(28), true},
        // Ctrl and Alt together is AltGr on some systems: its character counts.
        {"@", "KeyQ", CTRL | ALT, "@", true},

        // No text: the key is dropped, and the browser does what it does with it.
        {"Shift", "ShiftLeft", SHIFT, "", true},
        {"Control", "ControlLeft", CTRL, "", true},
        {"Alt", "AltLeft", ALT, "", true},
        {"CapsLock", "CapsLock", NONE, "", true},
        {"Dead", "BracketLeft", NONE, "", true},
        {"Unidentified", "", NONE, "", true},
        {"Process", "KeyA", NONE, "", true},
        {"AudioVolumeUp", "AudioVolumeUp", NONE, "", true},
        {"F13", "F13", NONE, "", true},
        {"r", "KeyR", META, "", true},
        {"ArrowLeft", "ArrowLeft", META, "", true},
        {"\xe4\xb8\xad", "KeyA", NONE, "", true},  // no such character in the code page
        {"\xe2\x86\x90", "KeyA", NONE, "", true},  // "←", code 27 there: never Escape
        {"\xf0\x9f\x98\x80", "", NONE, "", true},
        {"ab", "KeyA", NONE, "", true},
        {"\xc3", "KeyA", NONE, "", true},          // cut short
        {"\xc0\x80", "KeyA", NONE, "", true},      // overlong
        {"\xed\xa0\x80", "KeyA", NONE, "", true},  // a surrogate
        {"\x7f", "", NONE, "", true},
        {"", "", NONE, "", true},
    };
    for (const Case& c : cases) {
        const BrowserKey event = event_of(c);
        EXPECT_EQ(key_text(event), c.text) << c.key << " " << c.code << " mods " << c.mods;
        EXPECT_EQ(leave_to_browser(event), c.browser_keeps)
            << c.key << " " << c.code << " mods " << c.mods;
    }
}

// A keydown event that owns its strings.
struct Keydown {
    std::string key;
    std::string code;
    bool shift = false;
    bool alt = false;
    bool ctrl = false;
    BrowserKey event() const { return {key, code, shift, ctrl, alt, false}; }
};

// What a browser reports for each press of the keyboard table, on a US layout.
Keydown browser_keydown(const testing_keys::Press& press) {
    using testing_keys::Press;
    switch (press.kind) {
    case Press::TYPED:
        // A character typed without a key of its own, as an input method gives it.
        return {testing_keys::utf8(press.character), ""};
    case Press::ALT: {
        static const std::map<char, std::string> PUNCTUATION{
            {'-', "Minus"},     {'=', "Equal"},  {'[', "BracketLeft"}, {']', "BracketRight"},
            {';', "Semicolon"}, {'\'', "Quote"}, {'`', "Backquote"},   {'\\', "Backslash"},
            {',', "Comma"},     {'.', "Period"}, {'/', "Slash"},
        };
        auto c = static_cast<char>(press.character);
        std::string code;
        if (c >= 'a' && c <= 'z') code = std::string("Key") + static_cast<char>(c - 'a' + 'A');
        if (c >= '0' && c <= '9') code = std::string("Digit") + c;
        if (code.empty()) code = PUNCTUATION.at(c);
        if (press.shift && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        return {std::string(1, c), code, press.shift, true};
    }
    case Press::NAMED: break;
    }
    static const std::map<std::string, std::string> ARROWS{
        {"Up", "ArrowUp"}, {"Down", "ArrowDown"}, {"Left", "ArrowLeft"}, {"Right", "ArrowRight"}};
    // The other names are the browser's own, for key and code alike.
    const auto arrow = ARROWS.find(press.name);
    const std::string name = arrow == ARROWS.end() ? press.name : arrow->second;
    return {name, name, press.modifier == Modifier::SHIFT, press.modifier == Modifier::ALT,
            press.modifier == Modifier::CTRL};
}

TEST(BrowserKeys, KeyboardTableOfEveryEdition) {
    for (const auto& c : testing_keys::pc_keyboard_cases()) {
        EXPECT_EQ(key_text(browser_keydown(c.press).event()), c.text) << c.what;
    }
}

}  // namespace
}  // namespace qolt
