/*
 * Plays console key events through append_key_texts and compares the queue with the key texts
 * expected. Two sources feed one parameterised test: the rows written out in cases(), and the
 * keyboard table shared with other editions, whose presses console_events turns into the events a
 * Windows console would send. Both end up as Case values, joined in all_cases(). The events of a
 * case go in order into a single queue, so their order and number are checked as well as their
 * bytes.
 */
#include "platform/windows/windows_keys.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "testing/pc_keyboard_cases.h"
#include "text/keys.h"

namespace qolt {
namespace {

using Keys = std::vector<std::string>;

// Short forms for the tables: ext is a key without a character, by its PC code, and ch is a single
// character.
std::string ext(unsigned char scan_code) { return key::extended(scan_code); }
// Takes an unsigned char so that codes above 127, such as 219, can be written as they are, whether
// or not char is signed.
std::string ch(unsigned char c) { return key::plain(static_cast<char>(c)); }

// One row of the table: the events sent and the texts that they must append, none if the list is
// empty.
struct Case {
    // The usual row has one event, and this form lets it be written without a list around it.
    Case(const char* name, ConsoleKeyEvent event, Keys texts)
        : what(name), events{event}, keys(std::move(texts)) {}
    // For a press that takes several events, such as a character of two UTF-16 units.
    Case(const char* name, std::vector<ConsoleKeyEvent> sent, Keys texts)
        : what(name), events(std::move(sent)), keys(std::move(texts)) {}
    // Only the pointer is kept, so the name must outlive the static tables; a string literal does.
    const char* what;
    std::vector<ConsoleKeyEvent> events;
    Keys keys;
};

// A press with a repeat count of 1; rows about other counts spell out the whole event instead,
// with its fields in the struct's order.
ConsoleKeyEvent down(std::uint16_t vk, std::uint16_t scan, char16_t c, std::uint32_t state = 0) {
    return {true, 1, vk, scan, c, state};
}
// The same event as a release, which gives a text only for Alt, and then only if it carries a
// character.
ConsoleKeyEvent up(std::uint16_t vk, std::uint16_t scan, char16_t c, std::uint32_t state = 0) {
    return {false, 1, vk, scan, c, state};
}

// With a Ctrl bit set beside the Alt bit, key_text skips both of its Alt-only branches and takes
// the event's character.
constexpr std::uint32_t ALT_GR = win::RIGHT_ALT | win::LEFT_CTRL;
// append_key_texts does not read this flag, so a row must give the same text with it as without
// it.
constexpr std::uint32_t GREY = win::ENHANCED;

// What conhost reports for each press of the keyboard table: the US layout's
// virtual keys, the PC's make codes.
std::vector<ConsoleKeyEvent> console_events(const testing_keys::Press& press) {
    using testing_keys::Press;
    // Each kind fills in the fields that key_text will read for it: the character, the key's
    // place, or the virtual key.
    switch (press.kind) {
    case Press::TYPED: {
        // A character typed without a key of its own: pasted, or by a way of
        // typing that only gives its text.
        std::vector<ConsoleKeyEvent> events;
        // With virtual key 0 no key table matches, so key_text falls through to the character. A
        // character above U+FFFF takes two events, one for each half of its surrogate pair, and
        // neither half gives a text.
        for (const char16_t unit : testing_keys::utf16(press.character))
            events.push_back(down(0, 0, unit));
        return events;
    }
    case Press::ALT: {
        // The codes are plain numbers and not the win:: constants, so a wrong constant in the
        // header makes a row fail instead of agreeing with itself.
        static const std::map<char, std::uint16_t> PUNCTUATION{
            {';', 0xBA}, {'=', 0xBB}, {',', 0xBC},  {'-', 0xBD}, {'.', 0xBE},  {'/', 0xBF},
            {'`', 0xC0}, {'[', 0xDB}, {'\\', 0xDC}, {']', 0xDD}, {'\'', 0xDE},
        };
        // vk stays 0 until one of the steps below finds the key, which is how the punctuation
        // lookup knows that it is needed.
        auto c = static_cast<char>(press.character);
        std::uint16_t vk = 0;
        // A letter's virtual key is its capital whatever Shift does: 'q' gives 113 - 97 + 65 = 81,
        // which is 'Q'.
        if (c >= 'a' && c <= 'z') vk = static_cast<std::uint16_t>(c - 'a' + 'A');
        if (c >= '0' && c <= '9') vk = static_cast<std::uint16_t>(c);
        // at() throws for a character that has no key here, so such a press cannot slip through as
        // virtual key 0.
        if (vk == 0) vk = PUNCTUATION.at(c);
        // This must follow the choice of vk, which looks for small letters. Shifted punctuation
        // keeps its plain character, which does not matter: with Alt alone held, key_text never
        // reads the character.
        if (press.shift && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        const std::uint32_t state = win::LEFT_ALT | (press.shift ? win::SHIFT : 0);
        // The make code goes in as the scan code, so these presses test the lookup by place; the
        // fallback by virtual key has rows of its own in cases().
        return {down(vk, press.make_code, static_cast<char16_t>(c), state)};
    }
    case Press::NAMED: break;
    }
    // The events without a modifier, by the table's key names. The scan code is not always the
    // code in the text: F11 arrives with 87 and must give 133, so extended_scan_code goes by the
    // virtual key.
    static const std::map<std::string, ConsoleKeyEvent> NAMED{
        {"Enter", down(0x0D, 28, u'\r')},
        {"Escape", down(0x1B, 1, u'\x1b')},
        {"Backspace", down(0x08, 14, u'\b')},
        {"Tab", down(0x09, 15, u'\t')},
        {"Home", down(0x24, 71, 0, GREY)},
        {"Up", down(0x26, 72, 0, GREY)},
        {"PageUp", down(0x21, 73, 0, GREY)},
        {"Left", down(0x25, 75, 0, GREY)},
        {"Right", down(0x27, 77, 0, GREY)},
        {"End", down(0x23, 79, 0, GREY)},
        {"Down", down(0x28, 80, 0, GREY)},
        {"PageDown", down(0x22, 81, 0, GREY)},
        {"Insert", down(0x2D, 82, 0, GREY)},
        {"Delete", down(0x2E, 83, 0, GREY)},
        {"F1", down(0x70, 59, 0)},
        {"F2", down(0x71, 60, 0)},
        {"F3", down(0x72, 61, 0)},
        {"F4", down(0x73, 62, 0)},
        {"F5", down(0x74, 63, 0)},
        {"F6", down(0x75, 64, 0)},
        {"F7", down(0x76, 65, 0)},
        {"F8", down(0x77, 66, 0)},
        {"F9", down(0x78, 67, 0)},
        {"F10", down(0x79, 68, 0)},
        {"F11", down(0x7A, 87, 0)},
        {"F12", down(0x7B, 88, 0)},
    };
    // A copy, so that the modifier bits added below do not stay in the static map for the next
    // press. An unknown name throws.
    ConsoleKeyEvent event = NAMED.at(press.name);
    // Only the state changes. Ctrl+Enter keeps '\r' here although a console sends '\n', which
    // makes no difference because key_text takes named keys by virtual key and modifier alone.
    switch (press.modifier) {
    case Modifier::NONE: break;
    case Modifier::SHIFT: event.control_state |= win::SHIFT; break;
    case Modifier::CTRL: event.control_state |= win::LEFT_CTRL; break;
    case Modifier::ALT: event.control_state |= win::LEFT_ALT; break;
    }
    return {event};
}

// Events as conhost and wine report them; the scan codes are the PC's make codes.
const std::vector<Case>& cases() {
    // Alt goes by place: virtual key 'A' with scan code 16 gives 16, as Alt+Q does, while 'D' with
    // scan code 0 falls back to its US place, 32. The keypad slash shares scan code 53 with the
    // main one, but us_character does not know its virtual key, so it gives nothing. AltGr+Left
    // has no character to give, and modifier_of tests Alt before Ctrl, hence 155.
    static const std::vector<Case> CASES{
        {"letter", down('W', 17, u'w'), {"w"}},
        {"shifted letter", down('W', 17, u'W', win::SHIFT), {"W"}},
        {"digit", down('3', 4, u'3'), {"3"}},
        {"Enter", down(0x0D, 28, u'\r'), {ch(key::ENTER)}},
        {"keypad Enter", down(0x0D, 28, u'\r', GREY), {ch(key::ENTER)}},
        {"Space", down(0x20, 57, u' '), {" "}},
        {"Backspace", down(0x08, 14, u'\b'), {ch(key::BACKSPACE)}},
        {"Ctrl+C is a key", down('C', 46, u'\x03', win::LEFT_CTRL), {ch(key::CTRL_C)}},
        {"Ctrl+Z", down('Z', 44, u'\x1a', win::RIGHT_CTRL), {ch(key::CTRL_Z)}},
        {"Escape with its character", down(0x1B, 1, u'\x1b'), {ch(key::ESCAPE)}},
        {"Escape without one (wine)", down(0x1B, 1, 0), {ch(key::ESCAPE)}},
        {"Shift+Escape", down(0x1B, 1, 0, win::SHIFT), {ch(key::ESCAPE)}},

        {"F1", down(0x70, 59, 0), {ext(key::F1)}},
        {"F10", down(0x79, 68, 0), {ext(68)}},
        {"F11", down(0x7A, 87, 0), {ext(key::F11)}},
        {"F12", down(0x7B, 88, 0), {ext(key::F12)}},
        {"F13 has no PC code", down(0x7C, 100, 0), {}},
        {"grey Up", down(0x26, 72, 0, GREY), {ext(key::UP)}},
        {"Up without the grey flag (wine)", down(0x26, 72, 0), {ext(key::UP)}},
        {"grey Delete", down(0x2E, 83, 0, GREY), {ext(key::DELETE_KEY)}},
        {"keypad Home, Num Lock off", down(0x24, 71, 0), {ext(key::HOME)}},
        {"keypad 7, Num Lock on", down(0x67, 71, u'7', win::NUM_LOCK), {"7"}},
        {"keypad point, Num Lock on", down(0x6E, 83, u'.', win::NUM_LOCK), {"."}},
        {"Insert", down(0x2D, 82, 0, GREY), {ext(key::INSERT)}},
        {"End", down(0x23, 79, 0, GREY), {ext(key::END)}},
        {"Page Down", down(0x22, 81, 0, GREY), {ext(key::PAGE_DOWN)}},
        {"right Ctrl+Left", down(0x25, 75, 0, win::RIGHT_CTRL | GREY), {ext(115)}},
        {"Ctrl+Enter is a line feed", down(0x0D, 28, u'\n', win::LEFT_CTRL), {ch('\n')}},
        {"Ctrl+Backspace", down(0x08, 14, u'\x7f', win::LEFT_CTRL), {ch(127)}},
        {"Ctrl+Tab", down(0x09, 15, 0, win::LEFT_CTRL), {ext(148)}},
        {"AltGr+Left is Alt+Left", down(0x25, 75, 0, ALT_GR | GREY), {ext(155)}},

        {"Alt+Q", down('Q', 16, u'q', win::LEFT_ALT), {ext(16)}},
        {"Alt+M", down('M', 50, u'm', win::LEFT_ALT), {ext(50)}},
        {"Alt+A on AZERTY: the key's place", down('A', 16, u'a', win::LEFT_ALT), {ext(16)}},
        {"Alt+letter without a scan code", down('D', 0, u'd', win::LEFT_ALT), {ext(32)}},
        {"Alt+1", down('1', 2, u'1', win::LEFT_ALT), {ext(120)}},
        {"Alt+0", down('0', 11, u'0', win::RIGHT_ALT), {ext(129)}},
        {"Alt+M on AZERTY: the key's place", down('M', 39, u'm', win::LEFT_ALT), {ext(39)}},
        {"Alt+[ without a scan code", down(0xDB, 0, u'[', win::LEFT_ALT), {ext(26)}},
        {"Alt+Shift+[ by its place", down(0xDB, 26, u'{', win::LEFT_ALT | win::SHIFT), {ext(26)}},
        {"Alt+keypad slash is not Alt+slash", down(0x6F, 53, u'/', win::LEFT_ALT | GREY), {}},
        {"Alt+the key beside left Shift", down(0xE2, 86, u'<', win::LEFT_ALT), {}},
        {"Alt+Up", down(0x26, 72, 0, win::LEFT_ALT | GREY), {ext(152)}},
        {"AltGr+Q is @ (German)", down('Q', 16, u'@', ALT_GR), {"@"}},
        {"AltGr+7 is { (German)", down('7', 8, u'{', ALT_GR), {"{"}},
        {"AltGr character the code page lacks", down('E', 18, u'\u20ac', ALT_GR), {}},

        {"code page character", down(0xDE, 40, u'\u00e9'), {ch(130)}},
        {"character without a key (wine)", down(0, 0, u'\u00e9'), {ch(130)}},
        {"full block", down(0, 0, u'\u2588'), {ch(219)}},
        {"arrow glyph is not Escape", down(0, 0, u'\u2190'), {}},
        {"lone surrogate", down(0, 0, u'\xd83d'), {}},
        {"character the code page lacks", down(0, 0, u'\u4e2d'), {}},

        {"Shift alone", down(0x10, 42, 0, win::SHIFT), {}},
        {"Ctrl alone", down(0x11, 29, 0, win::LEFT_CTRL), {}},
        {"Alt alone", down(0x12, 56, 0, win::LEFT_ALT), {}},
        {"Caps Lock", down(0x14, 58, 0), {}},
        {"Windows key", down(0x5B, 91, 0, GREY), {}},
        {"dead key", down(0xDD, 13, 0), {}},

        {"release", up('W', 17, u'w'), {}},
        {"release of Escape", up(0x1B, 1, u'\x1b'), {}},
        {"Alt+keypad character on Alt's release", up(0x12, 56, u'\u00e9'), {ch(130)}},
        {"Alt's release alone", up(0x12, 56, 0), {}},
        {"repeated key", {true, 3, 'S', 31, u's', 0}, {"s", "s", "s"}},
        {"repeated arrow", {true, 2, 0x28, 80, 0, GREY}, {ext(key::DOWN), ext(key::DOWN)}},
        {"repeat count 0", {true, 0, 'A', 30, u'a', 0}, {"a"}},
    };
    return CASES;
}

// The edition's own cases, then the keyboard table that every edition shares.
const std::vector<Case>& all_cases() {
    // Built on the first call, as the table in cases() is, so neither depends on the order in
    // which static objects are initialised.
    static const std::vector<Case> ALL = testing_keys::with_shared_cases(cases(), console_events);
    return ALL;
}

// Test names and failures name the case, not its bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.what; }

class WindowsKeys : public ::testing::TestWithParam<Case> {};

TEST_P(WindowsKeys, GiveTheKeyTexts) {
    const Case& c = GetParam();
    // The queue starts with an entry of its own, to show that new texts go behind what is waiting
    // and leave it alone.
    std::deque<std::string> keys{"before"};
    for (const ConsoleKeyEvent& event : c.events) append_key_texts(event, keys);
    Keys expected{"before"};
    expected.insert(expected.end(), c.keys.begin(), c.keys.end());
    // Copied into a vector because a deque does not compare with one.
    EXPECT_EQ(Keys(keys.begin(), keys.end()), expected) << c.what;
}

// GoogleTest wants parameter names that are unique and made of ASCII letters, digits and
// underscores, so the case's name is rewritten.
INSTANTIATE_TEST_SUITE_P(Table, WindowsKeys, ::testing::ValuesIn(all_cases()),
                         [](const ::testing::TestParamInfo<Case>& param_info) {
                             std::string name;
                             for (const char c : std::string(param_info.param.what)) {
                                 // Plain ranges, so the result does not depend on the locale.
                                 const bool word = (c >= 'a' && c <= 'z') ||
                                                   (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
                                 name += word ? c : '_';
                             }
                             // Different names can become equal once their signs are replaced, and
                             // the index keeps them apart: "shifted letter", the second row,
                             // becomes shifted_letter_1. The number shifts when a row is put in
                             // before it.
                             return name + "_" + std::to_string(param_info.index);
                         });

}  // namespace
}  // namespace qolt
