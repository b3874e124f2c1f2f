// Terminal bytes to keys and clicks: a byte-at-a-time state machine that owns no
// file descriptor and no clock; the time of each byte is handed in.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "text/clock.h"
#include "text/input.h"
#include "text/keys.h"
#include "text/pc_keyboard.h"

namespace qolt {

class KeyDecoder {
public:
    // How long a lone Escape waits for the rest of a sequence: long enough for
    // a sequence that a terminal sends in pieces, short enough that Escape acts
    // within 50 ms of the key press.
    static constexpr Millis ESCAPE_WAIT{40};

    // Whether the terminal speaks UTF-8 (the default). Either way a C1 control opens a
    // sequence as its 7-bit form does (0x9B as ESC [): in UTF-8 it comes as two bytes
    // (C2 9B), or as the byte alone where it continues no character, since a terminal
    // that sends 8-bit controls sends them so in any locale; inside a character such a
    // byte is part of it. Otherwise each such byte is a control, never part of a character.
    void set_utf8(bool utf8) { utf8_terminal_ = utf8; }

    // Takes bytes that arrived at `now`; every key and click they finish goes to `keys`,
    // stamped with that time.
    void feed(std::string_view bytes, Millis now, std::deque<Input>& keys);
    // Settles what waiting has decided by `now` (a lone Escape becomes a key).
    void expire(Millis now, std::deque<Input>& keys);
    // When expire() next has something to decide, if anything is pending.
    std::optional<Millis> deadline() const;
    // While on, a mouse button pressed or released becomes a click, in the SGR form the
    // game asks for or the older one of terminals that know no other; the terminal's rows
    // count from `first_row` of the screen. While off, reports are swallowed like any
    // sequence.
    void set_mouse(bool on, int first_row = 1);
    // The key a control character (below 0x20, or DEL) gives alone; empty for character 0,
    // for Escape, which waits for what follows, and for any other byte.
    static std::string control_key(unsigned char byte);

    // The buttons reported pressed and not released yet, a bit each (button_bit).
    unsigned held_buttons() const { return held_; }
    static unsigned button_bit(MouseButton button) {
        return 1U << (static_cast<unsigned>(button) - 1);
    }

private:
    enum class State : std::uint8_t {
        GROUND,
        ESCAPE,               // ESC, waiting to see what follows
        ESCAPE_INTERMEDIATE,  // ESC ( and the like, up to their final byte
        CSI,                  // ESC [
        CSI_LINUX,            // ESC [ [, the Linux console's F1-F5
        SS3,                  // ESC O
        STRING,               // OSC, DCS, APC, PM, SOS up to BEL or ST
        STRING_ESCAPE,        // an ESC inside a string: ST or a new sequence
        MOUSE_X10,            // ESC [ M while clicks count: three bytes of a report
    };

    void step(unsigned char byte, Millis now, std::deque<Input>& keys);
    void ground(unsigned char byte, std::deque<Input>& keys);
    void escape(unsigned char byte, std::deque<Input>& keys);
    // Both false when the byte cannot belong to the sequence under way.
    bool csi(unsigned char byte, std::deque<Input>& keys);
    bool sequence(unsigned char byte, std::deque<Input>& keys);
    void utf8(unsigned char byte, std::deque<Input>& keys);
    void start_utf8(unsigned char byte);
    void start_sequence(State state);
    void start_string();
    // A C1 control, from 0x80 to 0x9F.
    void control(unsigned char byte);
    // A byte of an OSC, DCS and the like, where any byte may stand.
    void string_byte(unsigned char byte);
    void collect(unsigned char byte);
    void finish_csi(unsigned char final_byte, std::deque<Input>& keys);
    void finish_ss3(unsigned char final_byte, std::deque<Input>& keys);
    void sgr_mouse_report(unsigned char final_byte, std::deque<Input>& keys);
    // A report's button byte (as SGR numbers it) and 1-based column and row.
    void mouse_report(int button, int col, int row, bool released, std::deque<Input>& keys);
    // A key without a character, as the PC keyboard gives it with `modifier` held.
    void emit_named(unsigned char scan_code, Modifier modifier, std::deque<Input>& keys) const;
    void emit(std::deque<Input>& keys, std::string text) const;
    void emit(std::deque<Input>& keys, const Click& click) const;

    State state_ = State::GROUND;
    // The time of the bytes being decoded, for the input they make.
    Millis now_{0};
    // The time of the last byte of the escape or sequence under way.
    Millis last_byte_{0};

    // Parameter bytes of a CSI or SS3 sequence, up to a cap.
    std::string params_;
    bool intermediates_ = false;
    bool malformed_ = false;
    bool overflowed_ = false;
    // The byte after ESC while nothing else has followed it: ESC [ alone is
    // still Alt+[ if nothing comes within the Escape wait.
    unsigned char opener_ = 0;

    bool mouse_ = false;
    int first_row_ = 1;
    unsigned held_ = 0;  // a bit for each button down
    std::string x10_report_;

    // A UTF-8 character under way: its bits so far, the continuation bytes
    // still due and the range the next one must fall in.
    char32_t utf8_code_ = 0;
    int utf8_left_ = 0;
    unsigned char utf8_low_ = 0x80;
    unsigned char utf8_high_ = 0xBF;
    bool utf8_alt_ = false;

    bool utf8_terminal_ = true;
    // Inside a string from a UTF-8 terminal: the bytes still due of the character under
    // way, and whether it began with C2, whose one byte to follow may be a C1 control.
    int string_left_ = 0;
    bool string_c2_ = false;
};

}  // namespace qolt
