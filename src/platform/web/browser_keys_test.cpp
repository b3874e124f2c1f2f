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

enum Mods : unsigned { kNone = 0, kShift = 1, kCtrl = 2, kAlt = 4, kMeta = 8 };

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
            (c.mods & kShift) != 0,
            (c.mods & kCtrl) != 0,
            (c.mods & kAlt) != 0,
            (c.mods & kMeta) != 0};
}

TEST(BrowserKeys, Table) {
    const std::vector<Case> cases{
        // The game's own keys: characters, with the page's default action stopped.
        {"w", "KeyW", kNone, "w", false},
        {"W", "KeyW", kShift, "W", false},
        {" ", "Space", kNone, ch(key::kSpace), false},
        {"Enter", "Enter", kNone, ch(key::kEnter), false},
        {"Enter", "NumpadEnter", kNone, ch(key::kEnter), false},
        {"Escape", "Escape", kNone, ch(key::kEscape), false},
        {"Backspace", "Backspace", kNone, ch(key::kBackspace), false},
        {"1", "Digit1", kNone, "1", false},
        {"7", "Numpad7", kNone, "7", false},
        {".", "NumpadDecimal", kNone, ".", false},
        {"Tab", "Tab", kNone, ch('\t'), false},
        {"Tab", "Tab", kShift, ext(15), false},
        // A character of the code page's upper half is its code there.
        {"\xc3\xa9", "KeyE", kNone, ch(0x82), false},
        {"\xe2\x96\x88", "KeyQ", kNone, ch(219), false},

        // Keys without a character: 0 and the scan code, in all four forms.
        {"ArrowUp", "ArrowUp", kNone, ext(key::kUp), false},
        {"ArrowDown", "ArrowDown", kShift, ext(key::kDown), false},
        {"ArrowLeft", "ArrowLeft", kCtrl, ext(115), true},
        {"ArrowRight", "ArrowRight", kAlt, ext(157), true},
        {"Home", "Home", kNone, ext(key::kHome), false},
        {"Home", "Numpad7", kNone, ext(key::kHome), false},
        {"End", "End", kCtrl, ext(117), true},
        {"PageUp", "PageUp", kNone, ext(key::kPageUp), false},
        {"PageDown", "PageDown", kAlt, ext(161), true},
        {"Insert", "Insert", kNone, ext(key::kInsert), false},
        {"Delete", "Delete", kNone, ext(key::kDelete), false},
        {"Delete", "Delete", kCtrl, ext(147), true},
        {"Del", "NumpadDecimal", kNone, ext(key::kDelete), false},
        {"F1", "F1", kNone, ext(key::kF1), true},
        {"F10", "F10", kShift, ext(93), true},
        {"F11", "F11", kNone, ext(key::kF11), true},
        {"F12", "F12", kCtrl, ext(138), true},
        {"F5", "F5", kNone, ext(63), true},
        {"F4", "F4", kAlt, ext(107), true},

        // Ctrl: control characters; the browser keeps its shortcuts.
        {"c", "KeyC", kCtrl, ch(key::kCtrlC), true},
        {"C", "KeyC", kCtrl | kShift, ch(key::kCtrlC), true},
        {"r", "KeyR", kCtrl, ch(18), true},
        {"w", "KeyW", kCtrl, ch(23), true},
        {"t", "KeyT", kCtrl, ch(20), true},
        {"\xd1\x81", "KeyC", kCtrl, ch(key::kCtrlC), true},  // a Cyrillic layout
        {"[", "BracketLeft", kCtrl, ch(key::kEscape), true},
        {"Enter", "Enter", kCtrl, ch('\n'), true},
        {"Backspace", "Backspace", kCtrl, ch(127), true},
        {"1", "Digit1", kCtrl, "", true},

        // Alt: the scan code of the physical key, whatever the layout types.
        {"q", "KeyQ", kAlt, ext(16), true},
        {"a", "KeyQ", kAlt, ext(16), true},  // AZERTY: the key where a US Q is
        {"m", "KeyM", kAlt, ext(50), true},
        {"\xc3\xa5", "KeyA", kAlt, ext(30), true},  // a Mac's Option+A
        {"1", "Digit1", kAlt, ext(120), true},
        {"0", "Digit0", kAlt, ext(129), true},
        {"<", "IntlBackslash", kAlt, "", true},  // no PC code for the key beside left Shift
        {"{", "BracketLeft", kAlt | kShift, ext(26), true},
        {"Escape", "Escape", kAlt, ext(1), true},
        {"Enter", "Enter", kAlt, ext(28), true},
        // Ctrl and Alt together is AltGr on some systems: its character counts.
        {"@", "KeyQ", kCtrl | kAlt, "@", true},

        // No text: the key is dropped, and the browser does what it does with it.
        {"Shift", "ShiftLeft", kShift, "", true},
        {"Control", "ControlLeft", kCtrl, "", true},
        {"Alt", "AltLeft", kAlt, "", true},
        {"CapsLock", "CapsLock", kNone, "", true},
        {"Dead", "BracketLeft", kNone, "", true},
        {"Unidentified", "", kNone, "", true},
        {"Process", "KeyA", kNone, "", true},
        {"AudioVolumeUp", "AudioVolumeUp", kNone, "", true},
        {"F13", "F13", kNone, "", true},
        {"r", "KeyR", kMeta, "", true},
        {"ArrowLeft", "ArrowLeft", kMeta, "", true},
        {"\xe4\xb8\xad", "KeyA", kNone, "", true},  // no such character in the code page
        {"\xe2\x86\x90", "KeyA", kNone, "", true},  // "←", code 27 there: never Escape
        {"\xf0\x9f\x98\x80", "", kNone, "", true},
        {"ab", "KeyA", kNone, "", true},
        {"\xc3", "KeyA", kNone, "", true},          // cut short
        {"\xc0\x80", "KeyA", kNone, "", true},      // overlong
        {"\xed\xa0\x80", "KeyA", kNone, "", true},  // a surrogate
        {"\x7f", "", kNone, "", true},
        {"", "", kNone, "", true},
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
    BrowserKey event() const { return {key, code, shift, false, alt, false}; }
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
    return {name, name};
}

TEST(BrowserKeys, KeyboardTableOfEveryEdition) {
    for (const auto& c : testing_keys::pc_keyboard_cases()) {
        EXPECT_EQ(key_text(browser_keydown(c.press).event()), c.text) << c.what;
    }
}

}  // namespace
}  // namespace qolt
