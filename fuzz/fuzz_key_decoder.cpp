// The key decoder over bytes that arrive in timed chunks. The input is a list
// of chunks, each: one byte of delay since the last chunk (below 128 that many
// ms, from 128 on (byte - 128) * 20 ms, so up to 2.5 s), one byte of length
// (modulo 64) and then that many bytes as the terminal sent them.
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "ansi/key_decoder.h"
#include "console/console.h"
#include "fuzz/fuzz_check.h"
#include "text/input.h"

namespace {

using qolt::KeyDecoder;
using qolt::Millis;
using qolt::fuzz::escaped;
using qolt::fuzz::require;

using Keys = std::deque<qolt::Input>;

// Longer than any wait of the decoder.
constexpr Millis SILENCE{3'600'000};

// Every scan code the decoder may give: the PC keyboard's codes of the keys without a
// character, alone and with Shift, Ctrl or Alt, and of Alt with a key of the four rows
// of letters, digits and punctuation.
constexpr std::array<bool, 256> known_scan_codes() {
    std::array<bool, 256> known{};
    const auto mark = [&](std::size_t first, std::size_t last) {
        for (std::size_t code = first; code <= last; ++code) known.at(code) = true;
    };
    mark(14, 15);    // Alt+Backspace, Shift+Tab
    mark(16, 27);    // Alt Q to Alt ]
    mark(28, 28);    // Alt+Enter
    mark(30, 41);    // Alt A to Alt `
    mark(43, 53);    // Alt \ to Alt /
    mark(59, 68);    // F1 to F10
    mark(71, 73);    // Home, Up, PageUp
    mark(75, 75);    // Left
    mark(77, 77);    // Right
    mark(79, 83);    // End, Down, PageDown, Insert, Delete
    mark(84, 113);   // F1 to F10 with Shift, Ctrl and Alt
    mark(115, 119);  // Ctrl with Left, Right, End, PageDown, Home
    mark(120, 131);  // Alt 1 to Alt =
    mark(132, 141);  // Ctrl+PageUp, F11 and F12 in every form, Ctrl+Up
    mark(145, 148);  // Ctrl with Down, Insert, Delete, Tab
    mark(151, 153);  // Alt with Home, Up, PageUp
    mark(155, 155);  // Alt+Left
    mark(157, 157);  // Alt+Right
    mark(159, 163);  // Alt with End, Down, PageDown, Insert, Delete
    mark(165, 165);  // Alt+Tab
    return known;
}
constexpr std::array<bool, 256> KNOWN_SCAN_CODES = known_scan_codes();

// Keys by their text, clicks by what and where; not by the time they are stamped with,
// which differs as the ways settle their waits at different moments.
std::string listed(const Keys& keys) {
    std::string text;
    for (const qolt::Input& input : keys) {
        if (input.is_key()) {
            text += "[" + escaped(input.key) + "]";
            continue;
        }
        const qolt::Click& c = input.click;
        text += "[" + std::string(c.pressed ? "press " : "release ") +
                std::to_string(static_cast<int>(c.button)) + " " + std::to_string(c.row) + "," +
                std::to_string(c.col) + "]";
    }
    return text;
}

void require_well_formed(const Keys& keys, bool clicks) {
    for (const qolt::Input& input : keys) {
        require(input.kind == qolt::Input::Kind::KEY || input.kind == qolt::Input::Kind::CLICK,
                "the decoder gives keys and clicks alone");
        if (input.kind == qolt::Input::Kind::CLICK) {
            const qolt::Click& c = input.click;
            require(clicks, "no click while clicks are off");
            require(c.row >= 1 && c.row <= qolt::Screen::ROWS && c.col >= 1 &&
                        c.col <= qolt::Screen::COLS && c.button >= qolt::MouseButton::LEFT &&
                        c.button <= qolt::MouseButton::RIGHT,
                    "a click is a button on a cell of the screen");
            continue;
        }
        const std::string& key = input.key;
        if (key.size() == 1) {
            // Character 0 alone would read as the start of an extended key.
            require(key[0] != '\0', "a one-character key is never character 0");
            continue;
        }
        require(key.size() == 2 && key[0] == '\0' &&
                    KNOWN_SCAN_CODES.at(static_cast<unsigned char>(key[1])),
                "a key is one character or character 0 and a known scan code",
                [&] { return escaped(key); });
    }
}

// A backend that waits sleeps until the decoder's deadline: a deadline at or
// before the time just handed in would have it wake at once, again and again.
void require_deadline_ahead(const KeyDecoder& decoder, Millis now) {
    const std::optional<Millis> due = decoder.deadline();
    require(!due || *due > now, "the deadline lies after the time just handed in", [&] {
        return "now " + std::to_string(now.count()) + " ms, deadline " +
               std::to_string(due ? due->count() : -1) + " ms";
    });
}

// The same bytes three ways: each chunk in one piece; one byte at a time at
// the chunk's time; in one piece but with every deadline that passes
// before the chunk settled at that deadline, as a backend that sleeps does.
void decode_three_ways(const std::uint8_t* data, std::size_t size, bool utf8, bool clicks) {
    qolt::fuzz::Input input(data, size);
    KeyDecoder whole;
    KeyDecoder bytewise;
    KeyDecoder waiting;
    for (KeyDecoder* decoder : {&whole, &bytewise, &waiting}) {
        decoder->set_utf8(utf8);
        decoder->set_mouse(clicks, 2);
    }
    Keys whole_keys;
    Keys bytewise_keys;
    Keys waiting_keys;
    Millis now{0};
    std::size_t byte_count = 0;
    std::string sent;

    while (!input.empty()) {
        const std::uint8_t delay = input.byte();
        now += Millis{delay < 128 ? delay : (delay - 128) * 20};
        const std::string_view chunk = input.bytes(input.byte() % 64U);
        byte_count += chunk.size();
        sent += "@" + std::to_string(now.count()) + ":" + escaped(chunk) + " ";

        whole.feed(chunk, now, whole_keys);
        if (chunk.empty()) bytewise.feed(chunk, now, bytewise_keys);
        for (const char c : chunk) bytewise.feed(std::string_view(&c, 1), now, bytewise_keys);
        while (waiting.deadline() && *waiting.deadline() <= now) {
            const Millis due = *waiting.deadline();
            waiting.expire(due, waiting_keys);
            require_deadline_ahead(waiting, due);
        }
        waiting.feed(chunk, now, waiting_keys);

        require_deadline_ahead(whole, now);
        require_deadline_ahead(bytewise, now);
        require(listed(bytewise_keys) == listed(whole_keys),
                "byte by byte gives the keys of one piece", [&] {
                    return sent + "\nwhole " + listed(whole_keys) + "\nbytes " +
                           listed(bytewise_keys);
                });
        require(listed(waiting_keys) == listed(whole_keys),
                "settling at the deadline gives the same keys", [&] {
                    return sent + "\nwhole " + listed(whole_keys) + "\nwaiting " +
                           listed(waiting_keys);
                });
    }

    const Millis later = now + SILENCE;
    whole.expire(later, whole_keys);
    bytewise.expire(later, bytewise_keys);
    waiting.expire(later, waiting_keys);
    require(!whole.deadline() && !bytewise.deadline() && !waiting.deadline(),
            "nothing is pending after a long silence", [&] { return sent; });
    require(
        listed(bytewise_keys) == listed(whole_keys) && listed(waiting_keys) == listed(whole_keys),
        "the three ways end with the same keys", [&] { return sent; });
    require_well_formed(whole_keys, clicks);
    // No byte, an Escape least of all, ever makes more than one key.
    require(whole_keys.size() <= byte_count, "never more keys than bytes",
            [&] { return sent + "\n" + listed(whole_keys); });
}

}  // namespace

// For a terminal that speaks UTF-8 and for one that sends 8-bit bytes, each without
// and with mouse reports asked for.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (const bool clicks : {false, true}) {
        decode_three_ways(data, size, true, clicks);
        decode_three_ways(data, size, false, clicks);
    }
    return 0;
}
