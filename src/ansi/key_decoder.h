// Terminal bytes to key texts: a byte-at-a-time state machine that owns no
// file descriptor and no clock; the time of each byte is handed in.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "text/keys.h"

namespace qolt {

class KeyDecoder {
public:
    // How long a lone Escape waits for the rest of a sequence: long enough for
    // a sequence that a terminal sends in pieces, short enough that Escape acts
    // within 50 ms of the key press.
    static constexpr Millis kEscapeWait{40};

    // Takes bytes that arrived at `now`; every key they finish goes to `keys`.
    void feed(std::string_view bytes, Millis now, std::deque<std::string>& keys);
    // Settles what waiting has decided by `now` (a lone Escape becomes a key).
    void expire(Millis now, std::deque<std::string>& keys);
    // When expire() next has something to decide, if anything is pending.
    std::optional<Millis> deadline() const;
    // While on, a mouse button pressed becomes a click, in the SGR form the game asks
    // for or the older one of terminals that know no other; the terminal's rows count
    // from `first_row` of the screen. While off, reports are swallowed like any sequence.
    void set_mouse(bool on, int first_row = 1);

private:
    enum class State : std::uint8_t {
        kGround,
        kEscape,              // ESC, waiting to see what follows
        kEscapeIntermediate,  // ESC ( and the like, up to their final byte
        kCsi,                 // ESC [
        kCsiLinux,            // ESC [ [, the Linux console's F1-F5
        kSs3,                 // ESC O
        kString,              // OSC, DCS, APC, PM, SOS up to BEL or ST
        kStringEscape,        // an ESC inside a string: ST or a new sequence
        kMouseX10,            // ESC [ M while clicks count: three bytes of a report
    };

    void step(unsigned char byte, Millis now, std::deque<std::string>& keys);
    void ground(unsigned char byte, std::deque<std::string>& keys);
    void escape(unsigned char byte, std::deque<std::string>& keys);
    // Both false when the byte cannot belong to the sequence under way.
    bool csi(unsigned char byte, std::deque<std::string>& keys);
    bool sequence(unsigned char byte, std::deque<std::string>& keys);
    void utf8(unsigned char byte, std::deque<std::string>& keys);
    void start_utf8(unsigned char byte);
    void start_sequence(State state);
    void collect(unsigned char byte);
    void finish_csi(unsigned char final_byte, std::deque<std::string>& keys) const;
    void finish_ss3(unsigned char final_byte, std::deque<std::string>& keys) const;
    // A report's button byte (as SGR numbers it) and 1-based column and row.
    void press(int button, int col, int row, std::deque<std::string>& keys) const;

    State state_ = State::kGround;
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
    std::string x10_report_;

    // A UTF-8 character under way: its bits so far, the continuation bytes
    // still due and the range the next one must fall in.
    char32_t utf8_code_ = 0;
    int utf8_left_ = 0;
    unsigned char utf8_low_ = 0x80;
    unsigned char utf8_high_ = 0xBF;
    bool utf8_alt_ = false;
};

}  // namespace qolt
